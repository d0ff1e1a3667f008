// A mailbox in a temporary folder for the submission tests: the gateway client's folders under
// "posta" (kuld, fogad, KR/Kuldendo), the data and archive folders, the program folder with its
// log and "kordon", a fixed clock and user, and recorded messages.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "platform/text_codec.h"
#include "submission/mailbox.h"
#include "test_support.h"

namespace zeno::submission::test {

inline MailboxFolders makeMailboxFolders(const std::filesystem::path& root) {
    for (const char* folder :
         {"posta/kuld", "posta/fogad", "posta/KR/Kuldendo", "adat", "archiv", "prog"})
        std::filesystem::create_directories(root / folder);
    return mailboxFolders(files::textFromPath(root / "posta"), root / "adat", root / "archiv");
}

class MailboxTest : public testing::Test {
  protected:
    std::filesystem::path data(const std::string& name) const { return dir / "adat" / name; }
    std::filesystem::path encrypted(const std::string& name) const {
        return dir / "posta" / "KR" / "Kuldendo" / name;
    }
    std::filesystem::path inbox(const std::string& name) const {
        return dir / "posta" / "fogad" / name;
    }
    std::filesystem::path outbox(const std::string& name) const {
        return dir / "posta" / "kuld" / name;
    }
    std::filesystem::path kordon() const { return dir / "prog" / "kordon"; }
    std::string logText() const { return zeno::test::readFile(dir / "prog" / "zeno.log"); }
    static bool exists(const std::filesystem::path& file) { return std::filesystem::exists(file); }

    zeno::test::TempDir dir;
    FixedSystemContext system;
    SubmissionLog log{dir / "prog" / "zeno.log", system, "6.1.0", 4242};
    RecordingInteraction ui;
    MailboxContext mailbox{makeMailboxFolders(dir.path()), log, ui};
};

}  // namespace zeno::submission::test
