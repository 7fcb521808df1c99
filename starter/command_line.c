/*
 * Decides whether the starter itself answers the command line, and prints its usage text and
 * version line to a given stream. Only options before "--" are read; argv[0] is skipped.
 */
#include "starter/command_line.h"

#include <string.h>

#include "base/identity.h"

VeqRequest veq_command_line_request(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) break;
    /* The first of these found wins, so "--version -h" prints the usage text. */
    if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) return VEQ_REQUEST_HELP;
    if (strcmp(argv[i], "--version") == 0) return VEQ_REQUEST_VERSION;
  }
  return VEQ_REQUEST_START;
}

void veq_print_usage(FILE* out) {
  fputs(
      "Foydalanish: veq-meet [PARAMETR]\n"
      "\n"
      "VEQ Meet video uchrashuvlar xizmatining ish stoli ilovasi.\n"
      "Dastur bir nusxada ishlaydi: u ochiq bo\u02BBlsa, qayta ishga tushirish\n"
      "uning oynasini oldinga chiqaradi. " VEQ_LINK_SCHEME
      ": havolalari ochiq nusxaga yetib boradi.\n"
      "\n"
      "Parametrlar:\n"
      "  -h, --help     shu yordamni ko\u02BBrsatish va chiqish\n"
      "      --version  dastur versiyasini ko\u02BBrsatish va chiqish\n",
      out);
}

void veq_print_version(FILE* out) { fputs("VEQ Meet " VEQ_VERSION "\n", out); }
