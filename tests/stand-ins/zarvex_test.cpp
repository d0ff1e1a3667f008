// zarvex, the stand-in encryption program, run as the mailbox runs it: a package sealed to a key
// made here with gpg comes back whole by "gpg --decrypt | tar -x"; a sign-only key, missing
// files and a missing gpg give their exit codes and leave no encrypted file and no throw-away
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "test_support.h"

namespace zeno {
namespace {

namespace fs = std::filesystem;

const fs::path kZarvex = fs::path(ZENO_PROG_DIR) / "zarvex" / "zarvex";

// Runs a program with captured output and a 60-second limit. TMPDIR is set to the given folder so
// zarvex's throw-away folders land where the tests can see them. PATH is added only when given,
// which lets a test hide gpg.
process::Result runIn(const fs::path& tmp, const std::string& program,
                      const std::vector<std::string>& arguments, const std::string& path = {}) {
    process::Options options;
    options.captureOutput = true;
    options.timeoutMs = 60000;
    options.environment = {{"TMPDIR", tmp.string()}, {"LC_ALL", "C"}};
    if (!path.empty()) options.environment.emplace_back("PATH", path);
    return process::run(program, arguments, options);
}

// A key pair made once with gpg for the suite: its home holds the secret half.
class Zarvex : public testing::Test {
  protected:
    // The primary key is made for certification only, and the encryption subkey is added
    // afterwards. An empty passphrase with loopback pinentry in batch mode lets gpg run without
    // asking anything.
    static void SetUpTestSuite() {
        home_ = new test::TempDir;
        fs::permissions(home_->path(), fs::perms::owner_all);
        const std::vector<std::string> base = {
            "--homedir", home_->path().string(), "--batch", "--passphrase",
            "",          "--pinentry-mode",      "loopback"};
        // Puts the shared options in front of each command's own arguments.
        auto with = [&](std::vector<std::string> more) {
            more.insert(more.begin(), base.begin(), base.end());
            return more;
        };
        const fs::path tmp = home_->path();
        runIn(tmp, "gpg",
              with({"--quick-gen-key", "Teszt <teszt@example.org>", "ed25519", "cert", "never"}));
        const auto listed = runIn(tmp, "gpg", with({"--list-keys", "--with-colons"}));
        const std::string& out = listed.standardOutput;
        // In the colon listing, the fingerprint is the tenth field of the fpr record. A newline,
        // "fpr" and nine colons make 13 characters, so the 40-character fingerprint starts at at +
        // 13. The first fpr line follows the primary key's pub line.
        const auto at = out.find("\nfpr:::::::::");
        ASSERT_NE(at, std::string::npos) << out;
        fingerprint_ = out.substr(at + 13, 40);
        // The cv25519 subkey is the key's only encryption-capable part.
        runIn(tmp, "gpg", with({"--quick-add-key", fingerprint_, "cv25519", "encr", "never"}));
        // The armored public key is what the envelopes carry for zarvex to encrypt to.
        publicKey_ = runIn(tmp, "gpg", with({"--armor", "--export", fingerprint_})).standardOutput;
    }
    // The gpg-agent the commands started for this home is stopped before the home is deleted.
    static void TearDownTestSuite() {
        runIn(home_->path(), "gpgconf",
              {"--homedir", home_->path().string(), "--kill", "gpg-agent"});
        delete home_;
    }

    // Writes the envelope with CR LF line endings. It has an optional URI line pointing at an
    // attachment, and the recipient key inside its key element. The compressed file is rewritten
    // each time as well.
    void writeEnvelope(const std::string& key, const std::string& attachmentUri = {}) {
        std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n<zeno:Fejlec>\r\n";
        if (!attachmentUri.empty())
            text += "     <zeno:URI>file:///" + attachmentUri + "</zeno:URI>\r\n";
        text += "</zeno:Fejlec>\r\n<zeno:CimzettNyilvanosKulcs>\r\n" + key +
                "</zeno:CimzettNyilvanosKulcs>\r\n";
        test::writeFile(dir / "adat.mf", text);
        test::writeFile(dir / "adat.bzip2", "BZh9 compressed");
    }
    // zarvex is run with the titkosit command and the envelope, compressed and encrypted file
    // paths, in that order.
    process::Result seal() {
        return runIn(tmp.path(), kZarvex.string(),
                     {"titkosit", (dir / "adat.mf").string(), (dir / "adat.bzip2").string(),
                      (dir / "adat.kr").string()});
    }

    // These statics are made once in SetUpTestSuite and shared by every test. dir and tmp are new
    // for each test.
    static test::TempDir* home_;
    static std::string fingerprint_;
    static std::string publicKey_;
    test::TempDir dir;
    test::TempDir tmp;  // TMPDIR of the runs: the throw-away folders go here
};

test::TempDir* Zarvex::home_ = nullptr;
std::string Zarvex::fingerprint_;
std::string Zarvex::publicKey_;

TEST_F(Zarvex, APackageComesBackWholeByDecryptAndTar) {
    // The space in the file name checks that the %20 in the URI is decoded back to a space.
    test::writeFile(dir / "csatolmany" / "adat 1.cst", "attachments");
    writeEnvelope(publicKey_, (dir / "csatolmany").string().substr(1) + "/adat%201.cst");
    const process::Result run = seal();
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    // An empty tmp shows that no throw-away folder was left behind.
    EXPECT_TRUE(tmp.names().empty());

    const fs::path out = dir / "ki";
    fs::create_directories(out);
    // Decrypting needs the suite's home, which holds the secret key.
    const auto decrypted =
        runIn(tmp.path(), "gpg",
              {"--homedir", home_->path().string(), "--batch", "--pinentry-mode", "loopback",
               "--passphrase", "", "--output", (out / "csomag.tar").string(), "--decrypt",
               (dir / "adat.kr").string()});
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.standardError;
    ASSERT_EQ(runIn(tmp.path(), "tar", {"-xf", (out / "csomag.tar").string(), "-C", out.string()})
                  .exitCode,
              0);
    // All three files come back from the one archive, the attachment under its plain name.
    EXPECT_EQ(test::readFile(out / "adat.mf"), test::readFile(dir / "adat.mf"));
    EXPECT_EQ(test::readFile(out / "adat.bzip2"), "BZh9 compressed");
    EXPECT_EQ(test::readFile(out / "adat 1.cst"), "attachments");
}

TEST_F(Zarvex, ASignOnlyKeyIsRefused) {
    // A key with no encryption-capable part.
    writeEnvelope(
        test::readFile(fs::path(ZENO_TEST_DATA_DIR) / "stand-ins" / "fixtures" / "sign_only.asc"));
    const process::Result run = seal();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.standardError, "A boríték nyilvános kulcsa nem használható titkosításra.\n");
    EXPECT_FALSE(fs::exists(dir / "adat.kr"));
    EXPECT_TRUE(tmp.names().empty());
}

TEST_F(Zarvex, MissingFilesAndUsageGiveTheirExitCodes) {
    // Both a missing attachment and a missing compressed file give exit code 4. Only one file
    // argument is a usage error, exit code 1.
    writeEnvelope(publicKey_, "nincs/ilyen.cst");
    EXPECT_EQ(seal().exitCode, 4);
    writeEnvelope(publicKey_);
    fs::remove(dir / "adat.bzip2");
    EXPECT_EQ(seal().exitCode, 4);
    EXPECT_EQ(runIn(tmp.path(), kZarvex.string(), {"titkosit", "a"}).exitCode, 1);
    EXPECT_FALSE(fs::exists(dir / "adat.kr"));
    EXPECT_TRUE(tmp.names().empty());
}

TEST_F(Zarvex, TheSelfTestNeedsGpg) {
    // The self-test succeeds with the inherited environment. With PATH set to a folder without
    // gpg, it exits 1 with the message below.
    EXPECT_EQ(runIn(tmp.path(), kZarvex.string(), {"-cmd", "test"}).exitCode, 0);
    const process::Result withoutGpg =
        runIn(tmp.path(), kZarvex.string(), {"-cmd", "test"}, dir.path().string());
    EXPECT_EQ(withoutGpg.exitCode, 1);
    EXPECT_EQ(withoutGpg.standardError, "A gpg program nem található.\n");
    EXPECT_TRUE(tmp.names().empty());
}

}  // namespace
}  // namespace zeno
