#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <langinfo.h>
#include <locale.h>

namespace lyrtest
{

// A numeric locale that writes decimals with a comma (German), for checking that number reading ignores the
// thread's locale. Machines rarely have one installed, so it is built with localedef (package "locales") into a
// temporary folder that LOCPATH points at while the locale is opened; no root needed. Null when it cannot be
// made; `why` then says what failed. The caller frees it with freelocale.
inline locale_t makeCommaDecimalLocale(std::string& why)
{
    const char* const name = "de_DE.UTF-8";
    auto isComma = [](locale_t l) { return l != nullptr && std::string(nl_langinfo_l(RADIXCHAR, l)) == ","; };
    if (locale_t installed = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr))) {
        if (isComma(installed)) {
            return installed;
        }
        freelocale(installed);
    }

    std::string folder = (std::filesystem::temp_directory_path() / "lyr-locale-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        why = "cannot make a temporary folder";
        return nullptr;
    }
    // The folder name comes from mkdtemp: no characters the shell would read.
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/" + name + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    const char* previous = std::getenv("LOCPATH");
    const std::string kept = previous ? previous : "";
    setenv("LOCPATH", folder.c_str(), 1);
    locale_t made = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
    if (previous) {
        setenv("LOCPATH", kept.c_str(), 1);
    } else {
        unsetenv("LOCPATH");
    }
    // The opened locale's data stays in memory: the files can go.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!isComma(made)) {
        if (made) {
            freelocale(made);
        }
        why = "localedef -i de_DE -f UTF-8 exited with " + std::to_string(status) +
              " and gave no comma-decimal locale (is the package \"locales\" installed?)";
        return nullptr;
    }
    return made;
}

// In continuous integration (CI=true) a locale that cannot be made fails the test instead of skipping it.
inline bool skipsAllowed()
{
    const char* ci = std::getenv("CI");
    return ci == nullptr || std::string(ci) != "true";
}

} // namespace lyrtest
