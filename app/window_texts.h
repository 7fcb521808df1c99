#pragma once

#include <string_view>

// The Uzbek texts of the window's own parts, the notice bar and the context menu, and the one
// the desktop shows for the program, in the launcher's spelling (o‘ and g‘ with U+2018), and the
// tutuq belgisi with U+2019, as the manual page writes it.
namespace veq::app {

// A room on an engine that cannot carry its calls.
inline constexpr std::string_view MEDIA_NOTICE_TEXT =
    "Bu kompyuterda video aloqa ilova ichida ishlamaydi.";
inline constexpr std::string_view MEDIA_NOTICE_ACTION = "Uchrashuvni brauzerda ochish";

// A page of the service that could not be loaded, by what went wrong, and the button that
// loads the same address again.
inline constexpr std::string_view LOAD_FAILED_NETWORK =
    "Xizmatga ulanib bo‘lmadi. Internet aloqasini tekshiring.";
inline constexpr std::string_view LOAD_FAILED_TIMEOUT = "Xizmat o‘z vaqtida javob bermadi.";
inline constexpr std::string_view LOAD_FAILED_CERTIFICATE =
    "Xizmatning xavfsiz ulanishini tekshirib bo‘lmadi.";
inline constexpr std::string_view LOAD_FAILED_OTHER = "Xizmat sahifasini ochib bo‘lmadi.";
inline constexpr std::string_view RETRY_ACTION = "Qayta urinish";

// The engine's process under the page ended again and again; the button loads the lost page.
inline constexpr std::string_view PAGE_LOST_TEXT = "Sahifa kutilmaganda yopildi.";
inline constexpr std::string_view RELOAD_ACTION = "Qayta yuklash";

// The engine keeps nothing on disk for this run: a folder of the program's, whose path goes
// between the two parts, could not be made the user's alone.
inline constexpr std::string_view SITE_DATA_NOT_KEPT_BEFORE = "Sayt ma’lumotlari saqlanmaydi: ";
inline constexpr std::string_view SITE_DATA_NOT_KEPT_AFTER =
    " papkasini faqat sizniki qilib bo‘lmadi.";
// Why the screen stays on, as the desktop lists it beside the program while a meeting holds
// the camera or the microphone.
inline constexpr std::string_view SCREEN_ON_REASON = "Uchrashuv davom etmoqda";

// The context menu's items.
inline constexpr std::string_view MENU_CUT = "Kesib olish";
inline constexpr std::string_view MENU_COPY = "Nusxa olish";
inline constexpr std::string_view MENU_PASTE = "Joylash";
inline constexpr std::string_view MENU_SELECT_ALL = "Hammasini belgilash";
inline constexpr std::string_view MENU_BACK = "Orqaga";
inline constexpr std::string_view MENU_FORWARD = "Oldinga";
inline constexpr std::string_view MENU_RELOAD = RELOAD_ACTION;

}  // namespace veq::app
