// The benchmark's floor: reads a text file line by line and writes every line, unchanged,
// to an output file and to standard output. Any converter that writes the converted text
// and reports every line it reads does at least this much work, so the time of this
// program is the least such a converter can take on the same input.
//
// usage: floor IN OUT
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t blockSize = std::size_t{1} << 20;

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Gathers lines into one large block per destination, so that a line costs a copy and no
// call into the C library.
class BlockSink {
public:
    explicit BlockSink(std::FILE* file) : file_(file) { block_.reserve(blockSize); }

    void append(std::string_view bytes) {
        if (block_.size() + bytes.size() > blockSize) {
            drain();
        }
        block_.append(bytes);
    }

    void drain() {
        if (std::fwrite(block_.data(), 1, block_.size(), file_) != block_.size()) {
            failed_ = true;
        }
        block_.clear();
    }

    [[nodiscard]] bool failed() const { return failed_; }

private:
    std::FILE* file_;
    std::string block_;
    bool failed_ = false;
};

// Hands each line, or the part of it that lies in this block, to both sinks.
void copyLines(std::string_view block, BlockSink& output, BlockSink& report) {
    while (!block.empty()) {
        const void* lineFeed = std::memchr(block.data(), '\n', block.size());
        const std::size_t length =
            lineFeed == nullptr
                ? block.size()
                : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - block.data()) + 1;
        output.append(block.substr(0, length));
        report.append(block.substr(0, length));
        block.remove_prefix(length);
    }
}

bool copyFile(std::FILE* input, std::FILE* outputFile) {
    BlockSink output(outputFile);
    BlockSink report(stdout);
    std::string block(blockSize, '\0');
    for (;;) {
        const std::size_t count = std::fread(block.data(), 1, block.size(), input);
        if (count == 0) {
            break;
        }
        copyLines(std::string_view(block.data(), count), output, report);
    }
    output.drain();
    report.drain();
    return std::ferror(input) == 0 && !output.failed() && !report.failed() &&
           std::fflush(stdout) == 0;
}

}  // namespace

int main(int argumentCount, char* argumentVector[]) {
    if (argumentCount != 3) {
        std::cerr << "usage: floor IN OUT\n";
        return 2;
    }
    const FileHandle input(std::fopen(argumentVector[1], "rb"));
    FileHandle output(std::fopen(argumentVector[2], "wb"));
    if (!input || !output) {
        std::cerr << "floor: cannot open " << (input ? argumentVector[2] : argumentVector[1])
                  << '\n';
        return 1;
    }
    const bool copied = copyFile(input.get(), output.get());
    if (!copied || std::fclose(output.release()) != 0) {
        std::cerr << "floor: cannot copy " << argumentVector[1] << '\n';
        return 1;
    }
    return 0;
}
