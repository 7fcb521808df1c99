/*
 * Checks the media and download gates against one table of pages. A request qualifies only when
 * its page has exactly the service's origin: https, the service host, no user info and the default
 * port. A request without a page is refused, and screen capture is refused for every page.
 */
#include "navigation/page_permissions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/test_addresses.h"

namespace veq::navigation {
namespace {

using shell::MediaKind;
using testing::HOST;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;

// page is optional so that a request with no page at all can be built; service is the verdict
// expected for it.
struct PageCase {
  std::optional<std::string> page;
  bool service;
};

// Only a page of exactly the service's origin counts; its path does not matter.
const std::vector<PageCase> PAGES = {
    {ORIGIN + "/meeting/abc-defg-hij?client=desktop&join=1", true},
    {ORIGIN + "/", true},
    {"https://" + HOST + ":443/dashboard", true},  // the default port is no port
    {"https://" + HOST + ":8443/meeting/abc", false},
    {"http://" + HOST + "/meeting/abc", false},
    {"https://user@" + HOST + "/meeting/abc", false},
    {"https://foreign.example/meeting/abc", false},
    {"https://sub." + HOST + "/", false},
    {LAUNCHER, false},
    {"about:blank", false},
    {std::nullopt, false},
};

// Leaves request.page unset for a case without a page, which the gates must treat as not the
// service.
shell::PageRequest page_request(const PageCase& c) {
  shell::PageRequest request;
  if (c.page) request.page = parse_url(*c.page);
  return request;
}

TEST(AllowMedia, CameraMicrophoneAndDeviceListForServicePagesOnlyAndNoDisplayCapture) {
  for (const auto& c : PAGES) {
    SCOPED_TRACE(c.page.value_or("(no page)"));
    for (auto kind : {MediaKind::camera_or_microphone, MediaKind::device_list}) {
      EXPECT_EQ(allow_media({page_request(c), kind}), c.service);
    }
    // Display capture is refused even on service pages, where camera and device list are allowed.
    EXPECT_FALSE(allow_media({page_request(c), MediaKind::display}));
  }
}

TEST(AllowDownload, OnlyFromServicePages) {
  for (const auto& c : PAGES) {
    SCOPED_TRACE(c.page.value_or("(no page)"));
    EXPECT_EQ(allow_download(page_request(c)), c.service);
  }
}

}  // namespace
}  // namespace veq::navigation
