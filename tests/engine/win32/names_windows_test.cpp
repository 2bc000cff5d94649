/*
 * Stores awkward names in containers built for the test, decrypts each one twice and checks the
 * name offered and the file saved. The first pass collects the offer, the second saves under it.
 */
#include "coded_file_fixture.h"
#include "cp1251.h"
#include "name_rules.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

// Stored names that Windows could not create as they are, decrypted for real:
// each is offered in a form Windows takes, and the file appears under exactly
// that name.

namespace {

class WindowsNames : public CodedFile {};

TEST_F(WindowsNames, AStoredNameIsOfferedAndSavedAsOneWindowsTakes)
{
    EXPECT_EQ(ThisSystem(), NameSystem::Windows);
    // Where a path is stored, its last component is offered; a device name gains a leading
    // underscore, as CON.txt becomes _CON.txt.
    const struct {
        std::string stored, offered;
    } cases[] = {
        {"notes.txt:hidden", "notes.txt_hidden"},
        {"CON.txt", "_CON.txt"},
        {"nul", "_nul"},
        {"Com1.log", "_Com1.log"},
        {"a<b>|c?.txt", "a_b__c_.txt"},
        {"report.txt. ", "report.txt"},
        {"Отчёт?.doc", "Отчёт_.doc"},
        {"C:\\Windows\\win.ini", "win.ini"},
        {"../../etc/passwd", "passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        window = FakeMainWindow();
        WriteBytes(dir / "archive.coded", ExpectedContainer("pw", EncodeStoredName(c.stored), "data"));
        Decrypt(dir / "archive.coded", std::nullopt, "pw");
        ASSERT_EQ(window.saveRuns.size(), 1u);
        EXPECT_EQ(window.saveRuns[0].nameHeld, c.offered);

        // The window is not reset between the passes, so saveRuns[0] is still the offer from the
        // first.
        Decrypt(dir / "archive.coded", dir / window.saveRuns[0].nameHeld, "pw");
        EXPECT_EQ(window.result, "Готово");
        std::vector<std::string> expected = {c.offered, "archive.coded"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.Names(), expected);
        EXPECT_EQ(ReadBytes(dir / c.offered), "data");
        // Left in place, it would show up in the next case's listing.
        std::filesystem::remove(PathOf(dir / c.offered));
    }
}

} // namespace
