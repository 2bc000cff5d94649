// What runs leave in the program's memory once they are over: neither the
// password, in any encoding the program or Qt holds it in, nor the contents of
// a decrypted file, anywhere a core dump or a debugger would look.
#include "age_file.h"
#include "cp1251.h"
#include "own_memory.h"
#include "program_fixture.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <sstream>

namespace {

// Cyrillic letters (one byte in windows-1251, two in UTF-16) and a long run
// of unusual ASCII, so that no copy can be mistaken for anything else.
constexpr HiddenText HiddenPassword(u"Щёлкнуть-ЖЁлудь~q7#Zx!vB^k@2]w;P%tY&");
constexpr HiddenText HiddenMarker("<plaintext marker 9f3Qz!kT~Wv0>");

// Three blocks of the run's buffer, the last one short, with the marker in
// the first, in the second and at the very end.
constexpr std::size_t PlainSize = 2 * 102400 + 45200;
constexpr std::size_t MarkerOffsets[] = {1000, 150000, PlainSize - HiddenMarker.size()};

// Freeing a buffer overwrites its first bytes with the allocator's own
// pointers, so a freed copy is also looked for by stretches of this many
// characters; so is a copy held one character to a record.
constexpr std::size_t Stretch = 8;

class SecretsInMemory : public ProgramTest {
protected:
    ScratchMemory scratch{16 << 20};
    std::vector<Needle> needles;
    std::vector<std::string> needleNames;

    void LookFor(std::span<unsigned char> bytes, std::string name, std::size_t unit = 0)
    {
        needles.push_back({bytes, unit});
        needleNames.push_back(std::move(name));
    }

    void SetUp() override
    {
        // Freed memory stays in the heap, as in a program that has run for a
        // while, rather than going back to the system by chance of layout;
        // large images keep coming from mappings of their own, so they do
        // not happen to reuse (and overwrite) what a run freed.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        ProgramTest::SetUp();

        const std::size_t n = HiddenPassword.size();
        auto cp1251 = scratch.Take(n), utf16 = scratch.Take(2 * n), utf32 = scratch.Take(4 * n);
        auto utf8 = scratch.Take(3 * n);
        std::size_t utf8Size = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char16_t c = HiddenPassword[i];
            ASSERT_LT(c, 0x800);
            cp1251[i] = Cp1251ByteOf(c).value();
            for (std::size_t b = 0; b < 2; ++b)
                utf16[2 * i + b] = static_cast<unsigned char>(c >> (8 * b));
            for (std::size_t b = 0; b < 4; ++b)
                utf32[4 * i + b] = static_cast<unsigned char>(static_cast<char32_t>(c) >> (8 * b));
            if (c < 0x80) {
                utf8[utf8Size++] = static_cast<unsigned char>(c);
            } else {
                utf8[utf8Size++] = static_cast<unsigned char>(0xC0 | c >> 6);
                utf8[utf8Size++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            }
        }
        auto marker = scratch.Take(HiddenMarker.size());
        for (std::size_t i = 0; i < marker.size(); ++i)
            marker[i] = static_cast<unsigned char>(HiddenMarker[i]);

        LookFor(cp1251, "password, windows-1251");
        LookFor(utf16, "password, UTF-16");
        LookFor(utf8.first(utf8Size), "password, UTF-8");
        LookFor(utf32, "password, UTF-32");
        LookFor(marker, "plaintext marker");
        for (std::size_t from = 0; from + Stretch <= n; from += Stretch - 1) {
            const std::string which = ", characters " + std::to_string(from) + " to " + std::to_string(from + Stretch);
            LookFor(cp1251.subspan(from, Stretch), "password, windows-1251" + which);
            LookFor(utf16.subspan(2 * from, 2 * Stretch), "password, UTF-16" + which);
            LookFor(cp1251.subspan(from, Stretch), "password, windows-1251, one to a record" + which, 1);
            LookFor(utf16.subspan(2 * from, 2 * Stretch), "password, UTF-16, one to a record" + which, 2);
        }
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
    }

    // Types the password the way a keyboard does, one key a character.
    static void TypePassword(QWidget* edit)
    {
        for (std::size_t i = 0; i < HiddenPassword.size(); ++i)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(QChar(HiddenPassword[i])), Qt::NoModifier);
    }

    // Answers the password dialog the next command opens, with "Показывать
    // символы" set as asked.
    static void WhenPasswordAsked(bool showCharacters)
    {
        WhenModalOpens([showCharacters](QWidget* modal) {
            auto* dialog = qobject_cast<PasswordDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << "no password dialog";
            dialog->CheckBox1->setChecked(showCharacters);
            dialog->CheckBox1Click();
            TypePassword(dialog->MaskEdit1);
            if (auto* form2 = qobject_cast<TForm2*>(dialog))
                TypePassword(form2->MaskEdit2);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
    }

    // The plaintext, built in the scratch memory and written to `path`.
    void WritePlaintext(const std::string& path)
    {
        auto plain = scratch.Take(PlainSize);
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
        for (std::size_t offset : MarkerOffsets) {
            for (std::size_t i = 0; i < HiddenMarker.size(); ++i)
                plain[offset + i] = static_cast<unsigned char>(HiddenMarker[i]);
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << path;
        EXPECT_EQ(::write(fd, plain.data(), plain.size()), static_cast<ssize_t>(plain.size()));
        ::close(fd);
    }

    // A file's contents, read into the scratch memory.
    std::span<unsigned char> ReadIntoScratch(const std::string& path)
    {
        auto bytes = scratch.Take(PlainSize + 1);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return {};
        std::size_t size = 0;
        for (ssize_t n; (n = ::read(fd, bytes.data() + size, bytes.size() - size)) > 0;)
            size += static_cast<std::size_t>(n);
        ::close(fd);
        return bytes.first(size);
    }

    // Fails with every copy of a needle found in the process's memory.
    void ExpectNoCopies(const char* when)
    {
        // At once, before anything else could take the freed memory over.
        const std::vector<MemoryHit> hits = FindInOwnMemory(needles, scratch);
        std::ostringstream found;
        for (const MemoryHit& hit : hits) {
            found << "  " << needleNames[hit.needle] << " at 0x" << std::hex << hit.address << std::dec;
            if (hit.spread != 0)
                found << ", " << hit.spread << " bytes apart";
            found << " in " << hit.mapping << '\n';
        }
        EXPECT_TRUE(hits.empty()) << hits.size() << " copies left " << when << ":\n" << found.str();
    }

    // `containerName` ending in ".age" makes the run write and read an age
    // file.
    void EncryptAndDecrypt(bool showCharacters, const char* containerName = "letter.coded")
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "under AddressSanitizer the shadow memory spans terabytes and freed memory is held back";
#endif
        const std::string source = dir / "letter.txt", container = dir / containerName, plain = dir / "back.txt";
        WritePlaintext(source);

        files.Choose(Q(source));
        files.Choose(Q(container));
        WhenPasswordAsked(showCharacters);
        Form1->BitBtn1->click();
        ASSERT_EQ(Result(), "Готово");
        ExpectNoCopies("after the encryption");

        files.Choose(Q(container));
        files.Choose(Q(plain));
        WhenPasswordAsked(showCharacters);
        Form1->BitBtn2->click();
        ASSERT_EQ(Result(), "Готово") << "the same password decrypts";
        ExpectNoCopies("after the decryption");

        const auto original = ReadIntoScratch(source), decrypted = ReadIntoScratch(plain);
        EXPECT_EQ(original.size(), PlainSize);
        EXPECT_TRUE(std::ranges::equal(original, decrypted)) << "the decrypted file is the original";
    }
};

TEST_F(SecretsInMemory, NothingOfThePasswordOrThePlaintextOutlivesTheRuns)
{
    EncryptAndDecrypt(false);
}

TEST_F(SecretsInMemory, NorWithTheCharactersShown)
{
    EncryptAndDecrypt(true);
}

TEST_F(SecretsInMemory, NorThroughAnAgeFile)
{
    // The same scrypt with a smaller work factor: the memory it maps and
    // unmaps is the same kind, a thousandth of the size.
    SetAgeWorkFactorWritten(10);
    EncryptAndDecrypt(false, "letter.age");
    SetAgeWorkFactorWritten(WrittenWorkFactor);
}

} // namespace
