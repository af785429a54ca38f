// Writes the table of GB18030's four-byte characters within the BMP, as the
// build machine's iconv (glibc's GB18030-2005) decodes them, for the Windows
// build to decode them where the platform lacks code page 54936.
//
// The four-byte codes 81 30 81 30 to 84 31 A4 39 are numbered 0 to 39419
// (each byte's place counted from its lowest value: 10, 126, 10 values); a
// range is a run of consecutive numbers whose characters are consecutive
// code points. Run on the build machine: gb18030_range_maker HEADER.
#include <iconv.h>

#include <cstdio>

namespace {

constexpr unsigned long kCodes = 39420;

// The code point of four-byte code number n, 0 when iconv takes none.
unsigned long Decode(iconv_t converter, unsigned long n) {
  char in[4] = {static_cast<char>(0x81 + n / 12600), static_cast<char>(0x30 + n / 1260 % 10),
                static_cast<char>(0x81 + n / 10 % 126), static_cast<char>(0x30 + n % 10)};
  unsigned char out[8] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = sizeof in, outLeft = sizeof out;
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (::iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
      sizeof out - outLeft != 4) {
    return 0;
  }
  const unsigned long c = (out[0] << 24ul) | (out[1] << 16ul) | (out[2] << 8ul) | out[3];
  return c > 0xFFFF ? 0 : c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gb18030_range_maker HEADER\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  iconv_t converter = ::iconv_open("UTF-32BE", "GB18030");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open GB18030");
    return 1;
  }
  std::fprintf(out,
               "// Made by gb18030_range_maker from the build machine's iconv: do not edit.\n"
               "#pragma once\n\n"
               "// {first code number, its code point (0: no character)}, by code number.\n"
               "constexpr unsigned short kGb18030BmpRanges[][2] = {\n");
  unsigned long previous = 0;
  int ranges = 0;
  for (unsigned long n = 0; n < kCodes; ++n) {
    const unsigned long c = Decode(converter, n);
    const bool continues = n > 0 && (c == 0 ? previous == 0 : previous != 0 && c == previous + 1);
    if (!continues) {
      std::fprintf(out, "    {%lu, 0x%04lX},\n", n, c);
      ++ranges;
    }
    previous = c;
  }
  std::fprintf(
      out, "};\n\n// How many four-byte codes lie within the BMP.\nconstexpr unsigned long kGb18030BmpCodes = %lu;\n",
      kCodes);
  ::iconv_close(converter);
  return std::fclose(out) == 0 && ranges > 0 ? 0 : 1;
}
