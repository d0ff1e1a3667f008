// The encryption program's runs with stand-in programs: every way a run fails gives its message
// and leaves no encrypted file; the sealer joins the envelope and the run for the packaging.
#include "submission/encryptor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/interaction.h"
#include "platform/text_codec.h"
#include "submission/mailbox_files.h"
#include "test_support.h"

namespace zeno::submission {
namespace {

using text::W;
namespace fs = std::filesystem;

// Cancels the wait box at its first step once `cancel` is set.
class CancellingInteraction : public RecordingInteraction {
  public:
    // Once set, the first progress step returns false, which cancels the run.
    bool cancel = false;
    bool stepProgress(std::size_t) override { return !cancel; }
};

// Each test gets its own folder holding the program path, an envelope containing "mf" and a
// compressed file containing "bz".
class Encryptor : public testing::Test {
  protected:
    Encryptor() {
        settings.program = encryptorProgram(dir.path() / "prog");
        fs::create_directories(settings.program.parent_path());
        zeno::test::writeFile(envelope, "mf");
        zeno::test::writeFile(compressed, "bz");
    }
    // The script gets a shell line in front. Mode 0644 leaves it present but not executable.
    void install(const std::string& script, bool executable = true) {
        zeno::test::writeFile(settings.program, "#!/bin/sh\n" + script);
        ::chmod(settings.program.c_str(), executable ? 0755 : 0644);
    }
    EncryptorRun run() { return RunEncryptor(settings, envelope, compressed, encrypted, ui); }

    zeno::test::TempDir dir;
    EncryptorSettings settings;
    CancellingInteraction ui;
    fs::path envelope = dir / "adat_1.mf";
    fs::path compressed = dir / "adat_1.bzip2";
    fs::path encrypted = dir / "adat_1.kr";
};

TEST_F(Encryptor, ASuccessfulRunLeavesTheEncryptedFile) {
    // The script exits 9 unless the first argument is titkosit. Otherwise it joins files two and
    // three into the fourth, so the encrypted file holds "mfbz".
    install("[ \"$1\" = titkosit ] || exit 9\ncat \"$2\" \"$3\" > \"$4\"\n");
    const EncryptorRun result = run();
    EXPECT_TRUE(result.ok) << text::toUtf8(result.message);
    EXPECT_EQ(zeno::test::readFile(encrypted), "mfbz");
    // The first recorded wait box shows the encryption caption.
    EXPECT_EQ(ui.records().at(0).caption, W("A file titkosítása van folyamatban..."));
}

struct FailureCase {
    const char* name;
    // The script text, without the shell line that install adds.
    const char* script;  // nullptr: no program at all
    bool executable;
    const char* message;  // UTF-8; "<command>" stands for the command line
};

class EncryptorFailure : public Encryptor, public testing::WithParamInterface<FailureCase> {};

// Each row installs its script, or none, and runs with a one-second limit.
TEST_P(EncryptorFailure, GivesItsMessageAndLeavesNoEncryptedFile) {
    const FailureCase& c = GetParam();
    if (c.script) install(c.script, c.executable);
    // One second lets the hanging and cancelled rows end long before their 30-second sleep.
    settings.timeLimit = std::chrono::seconds(1);
    ui.cancel = std::string(c.name) == "cancelled";
    const EncryptorRun result = run();
    EXPECT_FALSE(result.ok);
    std::string expected = W(c.message);
    const std::string placeholder = "<command>";
    // The placeholder becomes the quoted program followed by titkosit and the three quoted paths.
    if (const auto at = expected.find(placeholder); at != std::string::npos) {
        expected.replace(at, placeholder.size(),
                         "\"" + settings.program.string() + "\" titkosit \"" + envelope.string() +
                             "\" \"" + compressed.string() + "\" \"" + encrypted.string() + "\"");
    }
    EXPECT_EQ(result.message, expected);
    // Only the row without a program is reported as missing.
    EXPECT_EQ(result.missing, c.script == nullptr);
    EXPECT_EQ(result.cancelled, ui.cancel);
    // No encrypted file may remain, even from rows whose script wrote a partial one.
    EXPECT_FALSE(fs::exists(encrypted));
}

// In the exit_1 row, only the first standard-error line appears after the \r. In the hang and
// cancelled rows, exec makes the sleep take the place of the shell.
INSTANTIATE_TEST_SUITE_P(
    Table, EncryptorFailure,
    testing::Values(
        FailureCase{"missing", nullptr, true, "Nincs installálva a kliens oldali titkosító!"},
        FailureCase{"not_executable", "exit 0\n", false,
                    "Hiba a kliens oldali titkosító meghívása során\r<command>"},
        FailureCase{"exit_1",
                    "echo half > \"$4\"\necho 'Használhatatlan kulcs' >&2\necho x >&2\nexit 1\n",
                    true, "A titkosító program hibát jelzett\rHasználhatatlan kulcs"},
        FailureCase{"exit_0_without_encrypted_file", "exit 0\n", true,
                    "A titkosított file nem jött létre!"},
        FailureCase{"hang", "echo half > \"$4\"\nexec sleep 30\n", true,
                    "A titkosító program hibát jelzett\rA titkosító program 1 másodperc alatt nem "
                    "végzett, leállítottuk."},
        FailureCase{"cancelled", "echo half > \"$4\"\nexec sleep 30\n", true,
                    "A titkosítást megszakította."}),
    [](const testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

TEST_F(Encryptor, TheSelfTestRunsWithItsArguments) {
    // The script succeeds only when called with "-cmd test", so a passing self-test shows the
    // arguments.
    install("[ \"$1 $2\" = \"-cmd test\" ]\n");
    EXPECT_TRUE(TestEncryptor(settings, ui).ok);
    install("exit 3\n");
    EXPECT_FALSE(TestEncryptor(settings, ui).ok);
}

TEST_F(Encryptor, TheSealerWritesTheEnvelopeWithTheAttachmentAndEncrypts) {
    install("cat \"$2\" \"$3\" > \"$4\"\n");
    zeno::test::writeFile(dir / "zeno.asc", "KEY\n");
    zeno::test::writeFile(dir / "csatolmany" / "adat_1.cst", "cst");
    EnvelopeSettings envelopeSettings;
    envelopeSettings.authorityKeyFile = dir / "zeno.asc";
    // The sealer gets the envelope and encryptor settings, the attachment folder and the wait box.
    MailboxSealer sealer(envelopeSettings, settings, dir / "csatolmany", ui);
    EnvelopeParameters parameters;
    parameters.formId = "0608A";
    parameters.formVersion = "1.0";
    parameters.taxId = "8123456789";

    std::string error;
    const fs::path xml = dir / "adat_1.xml";
    // envelopeOf derives the envelope path from the xml path. The written envelope names the
    // attachment and carries the tax id.
    ASSERT_TRUE(sealer.writeEnvelope(xml, parameters, envelopeOf(xml), &error));
    const std::string written = zeno::test::readFile(envelopeOf(xml));
    EXPECT_NE(written.find("<zeno:FileNev>adat_1.cst</zeno:FileNev>"), std::string::npos);
    EXPECT_NE(written.find("Nev=\"adoazonosito\" Ertek=\"8123456789\""), std::string::npos);
    EXPECT_TRUE(sealer.encrypt(envelopeOf(xml), compressed, encrypted, &error));
    EXPECT_TRUE(fs::exists(encrypted));

    // With no tax id, the envelope is refused with its message.
    parameters.taxId.clear();
    EXPECT_FALSE(sealer.writeEnvelope(xml, parameters, dir / "other.mf", &error));
    EXPECT_EQ(error, W("Sem az adószám, sem az adóazonosító jel nincs megadva!"));
    // Exit code 2 with nothing on standard error leaves the message ending at the \r.
    install("exit 2\n");
    EXPECT_FALSE(sealer.encrypt(envelopeOf(xml), compressed, encrypted, &error));
    EXPECT_EQ(error, W("A titkosító program hibát jelzett\r"));
}

}  // namespace
}  // namespace zeno::submission
