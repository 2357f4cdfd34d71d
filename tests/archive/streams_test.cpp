/*
 * Checks the read streams: CRandomFileStreamRead over an open CRandomFile, and the gzip, bzip2, xz
 * and zstd filters that decompress another IStreamRead. The StreamTest fixture writes files into a
 * temporary directory and compresses them with the real programs. It opens one file at a time in
 * file_, and Drain pulls everything out of a stream in reads of a chosen size. A file stream reads
 * at file_'s position, so tests seek file_ back to 0 before each fresh stream or filter. The cases
 * cover delivery in any piece size, how the end of data appears, Skip and ReadExact limits, and
 * what GetError holds after truncated, wrong or missing input.
 */
#include "archive/streams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "archive/random_file.h"
#include "archive/streams_filters.h"
#include "tests/archive/archive_test_support.h"

namespace {

// Text that compresses but is not one byte repeated: 200,000 bytes.
std::string Content(size_t size = 200000) {
  std::string text;
  // The numbers vary from line to line, so the text compresses without being one repeated line.
  // The resize then cuts it to exactly size bytes.
  for (size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i * 7919 % 100003) + "\n";
  text.resize(size);
  return text;
}

class StreamTest : public ::testing::Test {
 protected:
  // name in the temporary directory, written with bytes.
  std::string Make(const std::string& name, const std::string& bytes) {
    // Returns the full path of the written file.
    WriteBytes(dir_ / name, bytes);
    return dir_ / name;
  }
  // bytes compressed by the real program ("gzip" or "bzip2") into name.
  std::string Compress(const std::string& program, const std::string& name, const std::string& bytes) {
    Make(name, bytes);
    // Runs in dir_ and always writes name + ".z", whatever the program. Flags such as "-q" travel
    // inside program.
    Shell(dir_, program + " -c '" + name + "' > '" + name + ".z'");
    return dir_ / (name + ".z");
  }
  // Opening must return 0; the path goes through Estring into the Westring that Open takes.
  void OpenFile(const std::string& path) { ASSERT_EQ(file_.Open(Westring(Estring(path.c_str()))), 0) << path; }

  // Everything a stream delivers, in reads of piece bytes.
  static std::string Drain(IStreamRead& stream, int piece) {
    std::string out;
    std::string buffer(size_t(piece), '\0');
    for (;;) {
      // On success Read leaves in count the number of bytes it delivered. The loop stops at the
      // first false, and whatever that call delivered is not appended.
      int count = piece;
      if (!stream.Read(&buffer[0], count)) break;
      out.append(buffer, 0, size_t(count));
    }
    return out;
  }

  TempDir dir_;
  CRandomFile file_;
};

TEST_F(StreamTest, FileStreamDeliversTheFileAndFailsAtItsEnd) {
  const std::string content = Content(100000);
  OpenFile(Make("plain", content));
  CRandomFileStreamRead stream(file_);
  // 100001 is larger than the whole 100000-byte file.
  for (int piece : {1, 511, 65536, 100001}) {
    file_.Seek(0);
    CRandomFileStreamRead fresh(file_);
    EXPECT_EQ(Drain(fresh, piece), content) << "pieces of " << piece;
    // A plain file stream ends with an error set: kind file, number 0, "End of file". The filters
    // below end with no error at all.
    EXPECT_EQ(fresh.GetError().kind, kStreamErrorFile);
    EXPECT_EQ(fresh.GetError().number, 0);
    EXPECT_STREQ(fresh.GetError().message.c_str(), "End of file");
  }
}

TEST_F(StreamTest, FileStreamSkipStaysWithinTheFile) {
  OpenFile(Make("plain", "0123456789"));
  CRandomFileStreamRead stream(file_);
  // A zero or negative skip succeeds without moving. So after 0, -5 and 4 the stream is at 4, and
  // the read leaves it at 5.
  EXPECT_TRUE(stream.Skip(0));
  EXPECT_TRUE(stream.Skip(-5));
  EXPECT_TRUE(stream.Skip(4));
  char c = 0;
  int count = 1;
  ASSERT_TRUE(stream.Read(&c, count));
  EXPECT_EQ(c, '4');
  // From 5, skipping 5 lands on 10, which is the file's size.
  EXPECT_TRUE(stream.Skip(5));  // exactly to the end
  EXPECT_FALSE(stream.GetError().IsSet());
  EXPECT_FALSE(stream.Skip(1));
  EXPECT_EQ(stream.GetError().kind, kStreamErrorFile);
  EXPECT_EQ(file_.Position(), 10u);  // a failed skip does not move
  EXPECT_FALSE(stream.Skip(INT64_MAX));
}

TEST_F(StreamTest, ReadExactCollectsPiecesAndFailsShort) {
  OpenFile(Make("plain", "0123456789"));
  CRandomFileStreamRead stream(file_);
  char buffer[16] = {};
  // A zero or negative length succeeds without reading anything.
  EXPECT_TRUE(stream.ReadExact(buffer, 0));
  EXPECT_TRUE(stream.ReadExact(buffer, -3));
  ASSERT_TRUE(stream.ReadExact(buffer, 6));
  EXPECT_EQ(std::string(buffer, 6), "012345");
  // Only "6789" is left, 4 bytes, so asking for 5 fails.
  EXPECT_FALSE(stream.ReadExact(buffer, 5));
}

TEST_F(StreamTest, FiltersDeliverTheWholeContentInAnyPieces) {
  const std::string content = Content();
  struct Case {
    const char* program;
    std::function<std::unique_ptr<IStreamRead>(IStreamRead*)> make;
  } cases[] = {
      {"gzip", [](IStreamRead* source) { return std::unique_ptr<IStreamRead>(new CStreamReadFilterGzip(source)); }},
      {"bzip2", [](IStreamRead* source) { return std::unique_ptr<IStreamRead>(new CStreamReadFilterBZip2(source)); }},
      {"xz", [](IStreamRead* source) { return std::unique_ptr<IStreamRead>(new CStreamReadFilterXz(source)); }},
      {"zstd -q", [](IStreamRead* source) { return std::unique_ptr<IStreamRead>(new CStreamReadFilterZstd(source)); }},
  };
  for (const Case& c : cases) {
    // Only the program name before the space is required, so "zstd -q" needs "zstd".
    REQUIRE_PROGRAM(std::string(c.program).substr(0, std::string(c.program).find(' ')).c_str());
    // Names the file after the first two letters of the program: "data-gz", "data-bz", "data-xz",
    // "data-zs".
    OpenFile(Compress(c.program, "data-" + std::string(c.program).substr(0, 2), content));
    // 300000 is larger than the 200000 bytes of content.
    for (int piece : {1, 100, 4096, 16384, 300000}) {
      file_.Seek(0);
      CRandomFileStreamRead source(file_);
      std::unique_ptr<IStreamRead> filter = c.make(&source);
      EXPECT_EQ(Drain(*filter, piece), content) << c.program << " in pieces of " << piece;
      // After the end: false, nothing delivered, and no error.
      int count = 10;
      char buffer[10];
      EXPECT_FALSE(filter->Read(buffer, count)) << c.program;
      EXPECT_EQ(count, 0);
      EXPECT_FALSE(filter->GetError().IsSet()) << c.program;
    }
  }
}

TEST_F(StreamTest, APlainFileIsADecompressionError) {
  OpenFile(Make("plain", Content(50000)));
  CRandomFileStreamRead source(file_);
  CStreamReadFilterGzip gzip(&source);
  CStreamReadFilterBZip2 bzip2(&source);
  CStreamReadFilterXz xz(&source);
  CStreamReadFilterZstd zstd(&source);
  // All four filters share one source. Seeking back to 0 before each one lets each of them see the
  // start of the plain file.
  for (IStreamRead* filter : std::initializer_list<IStreamRead*>{&gzip, &bzip2, &xz, &zstd}) {
    file_.Seek(0);
    char buffer[512];
    int count = sizeof buffer;
    EXPECT_FALSE(filter->Read(buffer, count));
    EXPECT_EQ(filter->GetError().kind, kStreamErrorDecompression);
    EXPECT_STREQ(filter->GetError().message.c_str(), "Decompression error");
  }
}

TEST_F(StreamTest, ReadExactPastTheEndOfAShortGzipFails) {
  OpenFile(Compress("gzip", "hundred", std::string(100, 'x')));
  CRandomFileStreamRead source(file_);
  CStreamReadFilterGzip gzip(&source);
  char buffer[512];
  // Only 100 bytes come out, so ReadExact fails. Running out of output is not counted as an error.
  EXPECT_FALSE(gzip.ReadExact(buffer, 512));
  EXPECT_FALSE(gzip.GetError().IsSet());
}

TEST_F(StreamTest, FilterSkipDiscardsThroughTheScratchBuffer) {
  const std::string content = Content();
  OpenFile(Compress("gzip", "skip", content));
  CRandomFileStreamRead source(file_);
  CStreamReadFilterGzip gzip(&source);
  // Zero and negative skips succeed without discarding anything.
  EXPECT_TRUE(gzip.Skip(0));
  EXPECT_TRUE(gzip.Skip(-1));
  ASSERT_TRUE(gzip.Skip(123457));
  char buffer[16];
  ASSERT_TRUE(gzip.ReadExact(buffer, 16));
  EXPECT_EQ(std::string(buffer, 16), content.substr(123457, 16));
  // After 123457 + 16 bytes, skipping a further 200000 goes beyond the end of the content.
  EXPECT_FALSE(gzip.Skip(int64_t(content.size())));  // past the end
}

TEST_F(StreamTest, ATruncatedStreamEndsTheOutputWithoutAnErrorOfItsOwn) {
  const std::string content = Content();
  const std::string whole = ReadBytes(Compress("gzip", "cut", content));
  struct Case {
    const char* what;
    size_t keep;
  } cases[] = {{"inside the data", whole.size() / 2}, {"the trailer missing", whole.size() - 8},
               {"the header only", 10}};
  for (const Case& c : cases) {
    OpenFile(Make(std::string("cut-") + std::to_string(c.keep), whole.substr(0, c.keep)));
    CRandomFileStreamRead source(file_);
    CStreamReadFilterGzip gzip(&source);
    const std::string got = Drain(gzip, 4096);
    // Whatever comes out must be a prefix of the content. The filter stays without an error, while
    // the source holds the file stream's end-of-file error.
    EXPECT_LE(got.size(), content.size()) << c.what;
    EXPECT_EQ(got, content.substr(0, got.size())) << c.what;
    EXPECT_FALSE(gzip.GetError().IsSet()) << c.what;
    EXPECT_EQ(source.GetError().kind, kStreamErrorFile) << c.what;
  }
}

TEST_F(StreamTest, ATruncatedXzOrZstdStreamEndsTheOutput) {
  const std::string content = Content();
  for (const char* program : {"xz", "zstd -q"}) {
    // The compressed files are "cut-x.z" and "cut-z.z", named by the first letter of the program.
    const std::string whole = ReadBytes(Compress(program, std::string("cut-") + program[0], content));
    OpenFile(Make(std::string("half-") + program[0], whole.substr(0, whole.size() / 2)));
    CRandomFileStreamRead source(file_);
    std::unique_ptr<IStreamRead> filter;
    if (program[0] == 'x')
      filter.reset(new CStreamReadFilterXz(&source));
    else
      filter.reset(new CStreamReadFilterZstd(&source));
    const std::string got = Drain(*filter, 4096);
    // Half the compressed file cannot yield the whole content, so here the output must be strictly
    // shorter.
    EXPECT_LT(got.size(), content.size()) << program;
    EXPECT_EQ(got, content.substr(0, got.size())) << program;
    EXPECT_FALSE(filter->GetError().IsSet()) << program;
  }
}

TEST_F(StreamTest, ZstdFramesOneAfterAnotherAreRead) {
  Make("one", "first\n");
  Make("two", "second\n");
  // The second frame is appended to the first, and the zstd filter carries on into it.
  Shell(dir_, "zstd -q -c one > both.zst && zstd -q -c two >> both.zst");
  OpenFile(dir_ / "both.zst");
  CRandomFileStreamRead source(file_);
  CStreamReadFilterZstd zstd(&source);
  EXPECT_EQ(Drain(zstd, 100), "first\nsecond\n");
}

TEST_F(StreamTest, OnlyTheFirstGzipMemberIsRead) {
  Make("one", "first\n");
  Make("two", "second\n");
  // Two gzip members are appended the same way, but output stops after the first.
  Shell(dir_, "gzip -c one > both.gz && gzip -c two >> both.gz");
  OpenFile(dir_ / "both.gz");
  CRandomFileStreamRead source(file_);
  CStreamReadFilterGzip gzip(&source);
  EXPECT_EQ(Drain(gzip, 100), "first\n");
}

TEST_F(StreamTest, AFilterWithoutASourceFailsQuietly) {
  // With no source, Read returns false, delivers 0 bytes and sets no error.
  CStreamReadFilterGzip gzip(nullptr);
  char buffer[8];
  int count = sizeof buffer;
  EXPECT_FALSE(gzip.Read(buffer, count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(gzip.GetError().IsSet());
}

}  // namespace
