#pragma once
// Names the ANSI code page for one test and gives the one before back at its end.
#include <string>

#include "platform/core/CodePage.h"

namespace testsupport {

struct CodePageScope {
    explicit CodePageScope(const char* codePage) { clipmint::SetAnsiCodePage(codePage); }
    ~CodePageScope() { clipmint::SetAnsiCodePage(before); }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;
    const std::string before = clipmint::AnsiCodePage();
};

} // namespace testsupport
