#include "url/uts46_updates.h"

#include <algorithm>
#include <iterator>

#include "url/utf8.h"

namespace veq::url::detail {
namespace {

struct Row {
  char32_t code_point;
  const char* replacement;  // UTF-8, empty for an ignored code point
};

// Rows of the UTS #46 IdnaMappingTable (Unicode 18.0) that differ from Unicode 15.0 and whose
// replacement ICU 72 accepts as valid, sorted by code point.
constexpr Row ROWS[] = {
    {0x04C0, "\xD3\x8F"},                   // U+04CF
    {0x0558, "\xD5\xA7"},                   // U+0567
    {0x058B, "\xD5\xAB"},                   // U+056B
    {0x058C, "\xD5\xB5"},                   // U+0575
    {0x10A0, "\xE2\xB4\x80"},               // U+2D00
    {0x10A1, "\xE2\xB4\x81"},               // U+2D01
    {0x10A2, "\xE2\xB4\x82"},               // U+2D02
    {0x10A3, "\xE2\xB4\x83"},               // U+2D03
    {0x10A4, "\xE2\xB4\x84"},               // U+2D04
    {0x10A5, "\xE2\xB4\x85"},               // U+2D05
    {0x10A6, "\xE2\xB4\x86"},               // U+2D06
    {0x10A7, "\xE2\xB4\x87"},               // U+2D07
    {0x10A8, "\xE2\xB4\x88"},               // U+2D08
    {0x10A9, "\xE2\xB4\x89"},               // U+2D09
    {0x10AA, "\xE2\xB4\x8A"},               // U+2D0A
    {0x10AB, "\xE2\xB4\x8B"},               // U+2D0B
    {0x10AC, "\xE2\xB4\x8C"},               // U+2D0C
    {0x10AD, "\xE2\xB4\x8D"},               // U+2D0D
    {0x10AE, "\xE2\xB4\x8E"},               // U+2D0E
    {0x10AF, "\xE2\xB4\x8F"},               // U+2D0F
    {0x10B0, "\xE2\xB4\x90"},               // U+2D10
    {0x10B1, "\xE2\xB4\x91"},               // U+2D11
    {0x10B2, "\xE2\xB4\x92"},               // U+2D12
    {0x10B3, "\xE2\xB4\x93"},               // U+2D13
    {0x10B4, "\xE2\xB4\x94"},               // U+2D14
    {0x10B5, "\xE2\xB4\x95"},               // U+2D15
    {0x10B6, "\xE2\xB4\x96"},               // U+2D16
    {0x10B7, "\xE2\xB4\x97"},               // U+2D17
    {0x10B8, "\xE2\xB4\x98"},               // U+2D18
    {0x10B9, "\xE2\xB4\x99"},               // U+2D19
    {0x10BA, "\xE2\xB4\x9A"},               // U+2D1A
    {0x10BB, "\xE2\xB4\x9B"},               // U+2D1B
    {0x10BC, "\xE2\xB4\x9C"},               // U+2D1C
    {0x10BD, "\xE2\xB4\x9D"},               // U+2D1D
    {0x10BE, "\xE2\xB4\x9E"},               // U+2D1E
    {0x10BF, "\xE2\xB4\x9F"},               // U+2D1F
    {0x10C0, "\xE2\xB4\xA0"},               // U+2D20
    {0x10C1, "\xE2\xB4\xA1"},               // U+2D21
    {0x10C2, "\xE2\xB4\xA2"},               // U+2D22
    {0x10C3, "\xE2\xB4\xA3"},               // U+2D23
    {0x10C4, "\xE2\xB4\xA4"},               // U+2D24
    {0x10C5, "\xE2\xB4\xA5"},               // U+2D25
    {0x115F, ""},                           // ignored
    {0x1160, ""},                           // ignored
    {0x17B4, ""},                           // ignored
    {0x17B5, ""},                           // ignored
    {0x180E, ""},                           // ignored
    {0x1E9E, "\xC3\x9F"},                   // U+00DF
    {0x2061, ""},                           // ignored
    {0x2062, ""},                           // ignored
    {0x2063, ""},                           // ignored
    {0x206A, ""},                           // ignored
    {0x206B, ""},                           // ignored
    {0x206C, ""},                           // ignored
    {0x206D, ""},                           // ignored
    {0x206E, ""},                           // ignored
    {0x206F, ""},                           // ignored
    {0x209D, "\x77"},                       // U+0077
    {0x209E, "\x79"},                       // U+0079
    {0x209F, "\x7A"},                       // U+007A
    {0x2132, "\xE2\x85\x8E"},               // U+214E
    {0x2183, "\xE2\x86\x84"},               // U+2184
    {0x3164, ""},                           // ignored
    {0xA7CB, "\xC9\xA4"},                   // U+0264
    {0xA7D2, "\xEA\x9F\x93"},               // U+A7D3
    {0xA7D4, "\xEA\x9F\x95"},               // U+A7D5
    {0xA7DC, "\xC6\x9B"},                   // U+019B
    {0xA7DD, "\xC9\xB7"},                   // U+0277
    {0xA7E2, "\xC9\xBC"},                   // U+027C
    {0xA7F1, "\x73"},                       // U+0073
    {0xAB6C, "\xEA\xAD\x8B"},               // U+AB4B
    {0xAB6D, "\xEA\xAD\x8C"},               // U+AB4C
    {0xFFA0, ""},                           // ignored
    {0x107BB, "\xCA\x87"},                  // U+0287
    {0x107BC, "\xCA\x96"},                  // U+0296
    {0x107BD, "\xCA\x97"},                  // U+0297
    {0x107BE, "\xCA\x9E"},                  // U+029E
    {0x107BF, "\xF0\x9D\xBC\x8B"},          // U+1DF0B
    {0x1B123, "\xE3\x81\x93\xE3\x81\xA8"},  // U+3053 U+3068
    {0x1B124, "\xE3\x83\x88\xE3\x82\xAD"},  // U+30C8 U+30AD
    {0x1B125, "\xE3\x83\x88\xE3\x83\x86"},  // U+30C8 U+30C6
    {0x1B126, "\xE3\x83\xA8\xE3\x83\xAA"},  // U+30E8 U+30EA
    {0x1CCD6, "\x61"},                      // U+0061
    {0x1CCD7, "\x62"},                      // U+0062
    {0x1CCD8, "\x63"},                      // U+0063
    {0x1CCD9, "\x64"},                      // U+0064
    {0x1CCDA, "\x65"},                      // U+0065
    {0x1CCDB, "\x66"},                      // U+0066
    {0x1CCDC, "\x67"},                      // U+0067
    {0x1CCDD, "\x68"},                      // U+0068
    {0x1CCDE, "\x69"},                      // U+0069
    {0x1CCDF, "\x6A"},                      // U+006A
    {0x1CCE0, "\x6B"},                      // U+006B
    {0x1CCE1, "\x6C"},                      // U+006C
    {0x1CCE2, "\x6D"},                      // U+006D
    {0x1CCE3, "\x6E"},                      // U+006E
    {0x1CCE4, "\x6F"},                      // U+006F
    {0x1CCE5, "\x70"},                      // U+0070
    {0x1CCE6, "\x71"},                      // U+0071
    {0x1CCE7, "\x72"},                      // U+0072
    {0x1CCE8, "\x73"},                      // U+0073
    {0x1CCE9, "\x74"},                      // U+0074
    {0x1CCEA, "\x75"},                      // U+0075
    {0x1CCEB, "\x76"},                      // U+0076
    {0x1CCEC, "\x77"},                      // U+0077
    {0x1CCED, "\x78"},                      // U+0078
    {0x1CCEE, "\x79"},                      // U+0079
    {0x1CCEF, "\x7A"},                      // U+007A
    {0x1CCF0, "\x30"},                      // U+0030
    {0x1CCF1, "\x31"},                      // U+0031
    {0x1CCF2, "\x32"},                      // U+0032
    {0x1CCF3, "\x33"},                      // U+0033
    {0x1CCF4, "\x34"},                      // U+0034
    {0x1CCF5, "\x35"},                      // U+0035
    {0x1CCF6, "\x36"},                      // U+0036
    {0x1CCF7, "\x37"},                      // U+0037
    {0x1CCF8, "\x38"},                      // U+0038
    {0x1CCF9, "\x39"},                      // U+0039
    {0x1D173, ""},                          // ignored
    {0x1D174, ""},                          // ignored
    {0x1D175, ""},                          // ignored
    {0x1D176, ""},                          // ignored
    {0x1D177, ""},                          // ignored
    {0x1D178, ""},                          // ignored
    {0x1D179, ""},                          // ignored
    {0x1D17A, ""},                          // ignored
    {0x1D6A6, "\x73\x73"},                  // U+0073 U+0073
    {0x1DF95, "\x73\x73"},                  // U+0073 U+0073
    {0x1DFD0, "\xC9\xA3"},                  // U+0263
    {0x1DFD1, "\xE1\xB4\x98"},              // U+1D18
    {0x1DFD2, "\xC6\x80"},                  // U+0180
    {0x1DFD3, "\xC4\x91"},                  // U+0111
    {0x1DFD4, "\xC7\xA5"},                  // U+01E5
    {0x1DFD5, "\xC5\x82"},                  // U+0142
    {0x1DFD6, "\xC6\x9A"},                  // U+019A
    {0x1DFD9, "\xC9\x89"},                  // U+0249
    {0x1DFDA, "\xE1\xB5\xBF"},              // U+1D7F
    {0x1DFDC, "\xC6\x9E"},                  // U+019E
    {0x1DFDD, "\xC9\xBC"},                  // U+027C
    {0x1DFDE, "\xC8\xB8"},                  // U+0238
    {0x1DFDF, "\xC8\xB9"},                  // U+0239
    {0x1DFE1, "\xF0\x9D\xBC\x99"},          // U+1DF19
    {0x1DFE2, "\xCA\x86"},                  // U+0286
    {0x1DFE3, "\xE1\xB6\x98"},              // U+1D98
    {0x1DFE5, "\xF0\x9D\xBC\x9C"},          // U+1DF1C
    {0x1DFE6, "\xCA\x93"},                  // U+0293
    {0x1DFE7, "\xE1\xB6\x9A"},              // U+1D9A
    {0x1DFE8, "\xE1\xB4\x85"},              // U+1D05
    {0x1DFE9, "\xE1\xB4\x80"},              // U+1D00
    {0x1DFEA, "\xE1\xB4\x87"},              // U+1D07
    {0x1DFEB, "\xC9\xBF"},                  // U+027F
    {0x1DFEC, "\xCA\x85"},                  // U+0285
    {0x1DFED, "\xCA\xAE"},                  // U+02AE
    {0x1DFEE, "\xCA\xAF"},                  // U+02AF
    {0x1DFEF, "\xC8\xA1"},                  // U+0221
    {0x1DFF0, "\xC8\xB4"},                  // U+0234
    {0x1DFF1, "\xC8\xB5"},                  // U+0235
    {0x1DFF2, "\xC8\xB6"},                  // U+0236
    {0x1DFF3, "\xCF\x88"},                  // U+03C8
    {0x1DFF4, "\xCF\x89"},                  // U+03C9
    {0x1DFF5, "\xE1\xB6\x81"},              // U+1D81
    {0x1DFF6, "\xEA\x9E\x95"},              // U+A795
    {0x1DFF7, "\xE1\xB6\x87"},              // U+1D87
    {0x1DFF8, "\xE1\xB6\x8A"},              // U+1D8A
    {0x1DFF9, "\xE1\xB6\x8E"},              // U+1D8E
    {0x1DFFA, "\xC6\x88"},                  // U+0188
    {0x1DFFB, "\xC6\x99"},                  // U+0199
    {0x1DFFC, "\xC6\xA5"},                  // U+01A5
    {0x1DFFD, "\xCA\xA0"},                  // U+02A0
    {0x1DFFE, "\xC6\xAD"},                  // U+01AD
    {0x1DFFF, "\xF0\x9D\xBC\x89"},          // U+1DF09
    {0x2F868, "\xE3\x9B\xBC"},              // U+36FC
    {0x2F874, "\xE5\xBD\x93"},              // U+5F53
    {0x2F91F, "\xF0\xA4\x8E\xAB"},          // U+243AB
    {0x2F95F, "\xE7\xAB\xAE"},              // U+7AEE
    {0x2F9BF, "\xE4\x97\x97"},              // U+45D7
};

}  // namespace

std::optional<std::string_view> updated_uts46_mapping(char32_t code_point) {
  if (code_point < ROWS[0].code_point) return std::nullopt;
  const auto row = std::lower_bound(std::begin(ROWS), std::end(ROWS), code_point,
                                    [](const Row& r, char32_t cp) { return r.code_point < cp; });
  if (row == std::end(ROWS) || row->code_point != code_point) return std::nullopt;
  return std::string_view(row->replacement);
}

std::optional<std::string> apply_uts46_updates(std::string_view domain) {
  std::optional<std::string> updated;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < domain.size();) {
    const Utf8Step step = decode_utf8_step(domain, i);
    const auto replacement = updated_uts46_mapping(step.code_point);
    if (replacement) {
      if (!updated) updated.emplace();
      updated->append(domain.substr(copied, i - copied));
      updated->append(*replacement);
      copied = i + step.length;
    }
    i += step.length;
  }
  if (updated) updated->append(domain.substr(copied));
  return updated;
}

}  // namespace veq::url::detail
