// The standard streams of the built program, natively and under Wine: started with some of
// them closed, with one of them being a text it converts, and the help listing they carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/platform.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

const std::string text = "\xC4rger\nok";
const std::string convertedText = "AErger\nok";

std::string manyLines(std::string_view line, int count) {
    std::string lines;
    for (int number = 0; number < count; ++number) {
        lines += line;
    }
    return lines;
}

// A report larger than any buffer, so that part of it is written while the files are open.
const std::string longText = manyLines("\xC4rger\n", 20000);
const std::string longConvertedText = manyLines("AErger\n", 20000);

std::string isStandardStream(std::string_view name) {
    return "Die Datei " + std::string(name) + " ist die Standardausgabe und wurde NICHT geoeffnet!";
}

class StandardStreams : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    std::string banner = test::bannerFor(test::programFileName());

    test::ProcessRequest request(const std::vector<std::string>& arguments = {}) const {
        return test::ProcessRequest{test::programUnderTest(), arguments, directory.path()};
    }
    // What the console shows of a conversion up to a refusal before the column header.
    std::string reportUpToRefusal() const {
        return test::inTextMode(banner + std::string(test::converterHeading));
    }
};

// Whatever is closed, the files the run opens never take a standard stream's number, so
// the converted text holds the text and nothing of the report.
TEST_F(StandardStreams, ClosedStreamsLeaveTheConvertedTextAsItIs) {
    const std::vector<std::vector<int>> closedSets{{0, 1}, {1}, {2}, {0, 1, 2}, {0}};
    for (const std::vector<int>& closed : closedSets) {
        SCOPED_TRACE(testing::PrintToString(closed));
        test::writeFile(directory / "UmlMit.TXT", longText);
        fs::remove(directory / "UmlOhne.TXT");
        test::ProcessRequest started = request();
        started.closedStreams = closed;
        const test::ProcessResult result = test::runProcess(started);
        EXPECT_EQ(result.status, 0);
        const std::string converted = test::readFile(directory / "UmlOhne.TXT");
        EXPECT_TRUE(converted == test::inTextMode(longConvertedText))
            << converted.size() << " bytes, begins " << converted.substr(0, 80);
        EXPECT_TRUE(test::readFile(directory / "UmlMit.TXT") == longText);
        if (std::find(closed.begin(), closed.end(), 1) == closed.end()) {
            EXPECT_NE(result.out.find(test::inTextMode(banner)), std::string::npos);
        }
        if (std::find(closed.begin(), closed.end(), 2) == closed.end()) {
            EXPECT_EQ(result.err, "");
        }
    }
}

// --eingabe=- <&- and --ausgabe=- >&-: a standard stream named as a file that is closed is a
// file that cannot be opened, and nothing is converted.
TEST_F(StandardStreams, AClosedStreamNamedAsAFileCannotBeOpened) {
    struct Case {
        std::vector<std::string> arguments;
        int closed;
        std::string message;
    };
    // The cause is the system's own text for a missing handle.
    const std::vector<Case> cases{
        {{"--eingabe=-", "--ausgabe=out.txt"},
         0,
         "Die Datei (Standardeingabe) wurde NICHT erfolgreich geoeffnet!\n  Grund (Eingabe): "},
        {{"--ausgabe=-"},
         1,
         "Die Datei (Standardausgabe) wurde NICHT erfolgreich geoeffnet!\n  Grund (Ausgabe): "}};
    for (const Case& stream : cases) {
        SCOPED_TRACE(stream.closed);
        test::writeFile(directory / "UmlMit.TXT", text);
        test::ProcessRequest started = request(stream.arguments);
        started.closedStreams = {stream.closed};
        const test::ProcessResult result = test::runProcess(started);
        EXPECT_EQ(result.status, 1);
        const std::string opening = test::inTextMode(stream.message);
        EXPECT_EQ(result.err.substr(0, opening.size()), opening);
        EXPECT_GT(result.err.size(), opening.size() + test::inTextMode("\n").size());
        EXPECT_TRUE(result.err.ends_with(test::inTextMode("\n")));
        EXPECT_FALSE(fs::exists(directory / "out.txt"));
        EXPECT_EQ(test::readFile(directory / "UmlMit.TXT"), text);
    }
}

// ryk >> UmlMit.TXT, ryk > UmlOhne.TXT and the same with standard error: the conversion is
// not done, the file keeps what it held and gets only what the stream carries.
TEST_F(StandardStreams, AStreamThatIsTheInputOrTheOutputRefusesTheConversion) {
    struct Case {
        int stream;
        std::string file;
    };
    const std::vector<Case> cases{
        {1, "UmlMit.TXT"}, {1, "UmlOhne.TXT"}, {2, "UmlMit.TXT"}, {2, "UmlOhne.TXT"}};
    const std::string before = "alt\n";
    for (const Case& streamCase : cases) {
        SCOPED_TRACE(std::to_string(streamCase.stream) + " " + streamCase.file);
        test::writeFile(directory / "UmlMit.TXT", text);
        fs::remove(directory / "UmlOhne.TXT");
        const fs::path stream = directory / streamCase.file;
        if (streamCase.file == "UmlOhne.TXT") {
            test::writeFile(stream, before);
        }
        const std::string held = test::readFile(stream);
        test::ProcessRequest started = request();
        (streamCase.stream == 1 ? started.outputFile : started.errorFile) = stream;
        const test::ProcessResult result = test::runProcess(started);
        EXPECT_EQ(result.status, 0);
        const std::string message = isStandardStream(streamCase.file);
        if (streamCase.stream == 1) {
            EXPECT_EQ(test::readFile(stream), held + reportUpToRefusal());
            EXPECT_EQ(result.err, message);
        } else {
            EXPECT_EQ(test::readFile(stream), held + message);
            EXPECT_EQ(result.out, reportUpToRefusal());
        }
        if (streamCase.file == "UmlOhne.TXT") {
            EXPECT_EQ(test::readFile(directory / "UmlMit.TXT"), text);
        } else {
            EXPECT_FALSE(fs::exists(directory / "UmlOhne.TXT"));
        }
    }
}

// ryk /d:F >> F/bericht.TXT: the report is not converted while it is written; the entry
// keeps its name and what it held, and the other texts are converted.
TEST_F(StandardStreams, InDirectoryModeAStreamThatIsAnEntryLeavesItAlone) {
    const fs::path folder = directory / "F";
    fs::create_directory(folder);
    const std::string reportBefore = "Bericht \xC4\n";
    test::writeFile(folder / "bericht.TXT", reportBefore);
    test::writeFile(folder / "brief.TXT", text);
    test::ProcessRequest started = request({"/d:" + folder.string()});
    started.outputFile = folder / "bericht.TXT";
    const test::ProcessResult result = test::runProcess(started);
    EXPECT_EQ(result.status, 0);
    const std::string entryPath =
        folder.string() + std::string(1, platform::pathSeparator()) + "bericht.TXT";
    EXPECT_EQ(result.err, isStandardStream(entryPath));
    const std::string report = test::readFile(folder / "bericht.TXT");
    EXPECT_EQ(report.substr(0, reportBefore.size()), reportBefore);
    EXPECT_NE(report.find(test::inTextMode("\n  DAT-Datei bleibt unveraendert!\n")),
              std::string::npos);
    EXPECT_EQ(test::readFile(folder / "brief.TXT"), test::inTextMode(convertedText));
    EXPECT_EQ(test::readFile(folder / "brief.BAK"), text);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bericht.TXT", "brief.BAK", "brief.TXT"}));
}

// The texts the environment listing shows after " = Wert: ", in their order.
std::vector<std::string> listedEntries(const std::string& out) {
    std::vector<std::string> entries;
    for (const std::string& line : test::splitAt(out, '\n')) {
        const std::size_t value = line.find(" = Wert: ");
        if (line.find(". Adresse: 0x") != std::string::npos && value != std::string::npos) {
            std::string entry = line.substr(value + 9);
            if (!entry.empty() && entry.back() == '\r') {
                entry.pop_back();
            }
            entries.push_back(entry);
        }
    }
    return entries;
}

// A listing pasted into a forum passes on no token or password: the values of variables
// whose names mark them as secrets are hidden, every other entry is shown whole.
TEST_F(StandardStreams, TheHelpListingHidesTheValuesOfSecrets) {
    test::writeFile(directory / "UmlMit.TXT", "");
    const std::vector<std::pair<std::string, std::string>> entries{
        {"GITHUB_TOKEN=ghp_geheim1", "GITHUB_TOKEN=********"},
        {"my_Api_Url=geheim2", "my_Api_Url=********"},
        {"Password=geheim3", "Password=********"},
        {"SSH_AUTH_SOCK=geheim4", "SSH_AUTH_SOCK=********"},
        {"HTTP_COOKIE=geheim5", "HTTP_COOKIE=********"},
        {"AWS_CREDENTIALS=geheim6", "AWS_CREDENTIALS=********"},
        {"keyring=geheim7", "keyring=********"},
        {"CLIENT_SECRET=a=geheim8", "CLIENT_SECRET=********"},
        {"URL_SIGNATURE=geheim9", "URL_SIGNATURE=********"},
        {"EMPTY_KEY=", "EMPTY_KEY=********"},
        {"LANGUAGE=de=at", "LANGUAGE=de=at"},
        {"EDITOR=vi", "EDITOR=vi"},
        {"PLAIN=TOKEN", "PLAIN=TOKEN"},
    };
    test::ProcessRequest started = request({"/h"});
    std::vector<std::string> environment{"PATH=" + directory.path().string()};
    for (const auto& [given, shown] : entries) {
        environment.push_back(given);
    }
    started.environment = environment;
    const test::ProcessResult result = test::runProcess(started);
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> listed = listedEntries(result.out);
    for (const auto& [given, shown] : entries) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), shown), listed.end()) << shown;
    }
    EXPECT_EQ(result.out.find("geheim"), std::string::npos);
    EXPECT_NE(
        result.out.find(test::inTextMode("\n" + std::to_string(listed.size()) + " Stueck.\n")),
        std::string::npos);
}

}  // namespace
}  // namespace ryk
