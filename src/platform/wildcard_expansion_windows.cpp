// Linked into the Windows executable only: asks the C runtime's start-up code to expand
// wildcards in the arguments, so that "*.TXT" arrives as the names of the matching files
// (an argument that matches nothing stays as typed).
extern "C" {
// NOLINTNEXTLINE(bugprone-reserved-identifier,cppcoreguidelines-avoid-non-const-global-variables,readability-identifier-naming)
int _dowildcard = -1;
}
