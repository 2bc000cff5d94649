#include "coded_file_fixture.h"
#include "keystream.h"
#include "keystream_step.h"
#include "windows_files.h"
#include "x87_control.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

// Windows starts a thread made by CreateThread with the x87 at 53-bit
// precision, where the keystream turns into NaN: a run there is right only
// because its precision scope sets the unit first.

namespace {

class WindowsX87 : public CodedFile {};

DWORD WINAPI RunBody(void* body)
{
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

void RunOnNewThread(std::function<void()> body)
{
    const HANDLE thread = ::CreateThread(nullptr, 0, RunBody, &body, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
}

std::string FirstBytesFor(const std::string& password)
{
    FoldPassword(password);
    std::string bytes(16, '\0');
    XorKeyStream(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    return bytes;
}

TEST_F(WindowsX87, ARunOnANewThreadIsRightThroughItsPrecisionScope)
{
    const std::string data = SampleBytes(250000);
    WriteBytes(dir / "a.txt", data);
    const std::string expected = ExpectedContainer("pass", "a.txt", data);
    const std::string rightBytes = FirstBytesFor("password");

    std::uint16_t atStart = 0, afterRun = 0;
    std::string unscopedBytes;
    bool integerStep = true;
    PortableStepInUse = false;
    RunOnNewThread([&] {
        atStart = X87ControlWord();
        unscopedBytes = FirstBytesFor("password");
        Encrypt(dir / "a.txt", dir / "a.coded");
        integerStep = PortableStepInUse;
        afterRun = X87ControlWord();
    });

    EXPECT_EQ(atStart & PrecisionAndRounding, 0x0200) << "the thread starts at 53-bit precision";
    EXPECT_NE(unscopedBytes, rightBytes) << "outside a run's scope the x87 is wrong there";
    EXPECT_EQ(window.result, "Готово");
    EXPECT_FALSE(integerStep) << "the x87 step passed the check inside the scope";
    EXPECT_TRUE(ReadBytes(dir / "a.coded") == expected);
    EXPECT_EQ(afterRun, atStart) << "the thread's own mode comes back";
}

TEST_F(WindowsX87, AModeThatCodeInTheYieldLowersIsSetRightAgain)
{
    const std::string data = SampleBytes(350000);
    WriteBytes(dir / "a.txt", data);
    const std::string expected = ExpectedContainer("pass", "a.txt", data);
    // Code run while the window system is served (a hook, a driver) may
    // leave the thread's x87 at the precision Windows starts threads with.
    int lowered = 0;
    window.onYield = [&](int) {
        const std::uint16_t word = WithMode(X87ControlWord(), 0x0200);
        asm volatile("fldcw %0" : : "m"(word) : "memory");
        ++lowered;
    };
    bool integerStep = true;
    PortableStepInUse = false;
    RunOnNewThread([&] {
        Encrypt(dir / "a.txt", dir / "a.coded");
        integerStep = PortableStepInUse;
    });
    EXPECT_EQ(lowered, 4);
    EXPECT_EQ(window.result, "Готово");
    EXPECT_FALSE(integerStep);
    EXPECT_TRUE(ReadBytes(dir / "a.coded") == expected);
}

} // namespace
