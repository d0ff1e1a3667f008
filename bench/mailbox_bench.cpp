// The mailbox's passes and programs, each beside the peer named in bench/mailbox.cmake. The
// folders, the XML package and a key made with gpg are generated once into a temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/bzip2.h"
#include "platform/interaction.h"
#include "platform/system_context.h"
#include "submission/envelope.h"
#include "submission/mailbox.h"
#include "submission/mailbox_poll.h"

namespace {

namespace fs = std::filesystem;
using namespace zeno;

const fs::path kProg = ZENO_PROG_DIR;

// Every benchmark in this file shares one temporary folder. mkdtemp replaces the XXXXXX with a
// unique suffix and creates the folder, and the static local makes that happen once per process.
fs::path scratch() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "zeno-mailbox-bench-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}

// Creates the file, or truncates it if it exists, and leaves it empty. The benchmarks here only
// look at names and entries, never at contents.
void touch(const fs::path& file) {
    std::fclose(std::fopen(file.c_str(), "w"));
}

// <scratch>/m: adat (15,000 .dat, 5,000 .kat), archiv (50,000), posta with a waiting .kr for each
// marked form and 1,000 receipts of forms that are not sent.
submission::MailboxFolders mailboxFolders() {
    const fs::path root = scratch() / "m";
    // The "ready" marker is written only after every file exists. Each benchmark calls this
    // function, so later calls in the same run skip the 71,000 file creations.
    if (!fs::exists(root / "ready")) {
        for (const char* folder :
             {"adat", "archiv", "posta/kuld", "posta/fogad", "posta/KR/Kuldendo"})
            fs::create_directories(root / folder);
        for (int i = 0; i < 20000; ++i) {
            const std::string name = "Form_" + std::to_string(i);
            // With the indexes below 5000 as .kat, an example: i = 4999 gives Form_4999.kat plus a
            // waiting Form_4999.kr, and i = 5000 gives Form_5000.dat with no .kr.
            touch(root / "adat" / (name + (i < 5000 ? ".kat" : ".dat")));
            if (i < 5000) touch(root / "posta/KR/Kuldendo" / (name + ".kr"));
        }
        for (int i = 0; i < 50000; ++i)
            touch(root / "archiv" / ("Regi_" + std::to_string(i) + ".fog"));
        for (int i = 0; i < 1000; ++i)
            touch(root / "posta/fogad" / ("Mas_" + std::to_string(i) + ".res"));
        touch(root / "ready");
    }
    return submission::mailboxFolders((root / "posta").string(), root / "adat", root / "archiv");
}

void BM_Poll(benchmark::State& state) {
    const submission::MailboxFolders folders = mailboxFolders();
    FixedSystemContext system;
    submission::SubmissionLog log(scratch() / "zeno.log", system, "bench", 1);
    RecordingInteraction ui;
    submission::MailboxContext mailbox{folders, log, ui};
    // Every iteration polls the same folders. A reported transition is flagged as an error because
    // the folders would then differ between iterations.
    for (auto _ : state) {
        const submission::PollOutcome outcome =
            submission::PollMailbox(mailbox, scratch() / "kordon");
        if (!outcome.transitions.empty()) state.SkipWithError("a form moved");
    }
}
BENCHMARK(BM_Poll)->Unit(benchmark::kMillisecond);

void BM_PollPeer_find(benchmark::State& state) {
    const submission::MailboxFolders folders = mailboxFolders();
    // Each folder is single-quoted for the shell. find only walks the four trees, and its listing
    // goes to /dev/null, so only the walk is timed.
    const std::string command = "find '" + folders.data.string() + "' '" + folders.outbox.string() +
                                "' '" + folders.encryptedOutbox.string() + "' '" +
                                folders.inbox.string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
}
BENCHMARK(BM_PollPeer_find)->Unit(benchmark::kMillisecond);

void BM_DuplicateScan(benchmark::State& state) {
    const submission::MailboxFolders folders = mailboxFolders();
    FixedSystemContext system;
    submission::SubmissionLog log(scratch() / "zeno.log", system, "bench", 1);
    RecordingInteraction ui;
    submission::MailboxContext mailbox{folders, log, ui};
    for (auto _ : state)
        if (!submission::checkDuplicateNames(mailbox).empty()) state.SkipWithError("duplicates");
}
BENCHMARK(BM_DuplicateScan)->Unit(benchmark::kMillisecond);

// <scratch>/p: a key made with gpg, the envelope to it and the bzip2 copy of a 34 MB XML.
fs::path package() {
    const fs::path root = scratch() / "p";
    // nagy.mf is the last thing written, so its presence means the whole package set-up already
    // ran.
    if (fs::exists(root / "nagy.mf")) return root;
    fs::create_directories(root / "gpg");
    // The gpg home folder gets owner-only permissions, as gpg expects of its home folder.
    fs::permissions(root / "gpg", fs::perms::owner_all);
    // This shared prefix runs gpg in batch mode with an empty passphrase through loopback
    // pinentry, so no prompt ever appears.
    const std::string g = "gpg --homedir '" + (root / "gpg").string() +
                          "' --batch --passphrase '' --pinentry-mode loopback ";
    std::system(
        (g + "--quick-gen-key 'Bench <b@example.org>' ed25519 cert never 2>/dev/null").c_str());
    // The fingerprint of the first key listed is taken by awk from field 10 of the first fpr line.
    // An encryption subkey is then added to it, because the primary key made above can only
    // certify.
    std::system(
        (g + "--quick-add-key $(" + g +
         "--list-keys --with-colons | awk -F: '/^fpr/{print $10; exit}') cv25519 encr never "
         "2>/dev/null")
            .c_str());
    // The armored public key in key.asc serves both as the envelope's authority key and as the
    // peer's recipient file.
    std::system((g + "--armor --export > '" + (root / "key.asc").string() + "'").c_str());
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<nyomtatvanyok>\n";
    for (int i = 0; xml.size() < 34u * 1024 * 1024; ++i)
        xml += "  <mezo eazon=\"" + std::to_string(i % 9000) + "\">" + std::to_string(i * 7919) +
               "</mezo>\n";
    xml += "</nyomtatvanyok>\n";
    std::FILE* out = std::fopen((root / "nagy.bzip2").c_str(), "wb");
    // Only the bzip2-compressed bytes reach the disk.
    const std::string compressed = bzip2::compress(xml);
    std::fwrite(compressed.data(), 1, compressed.size(), out);
    std::fclose(out);
    submission::EnvelopeSettings settings;
    settings.authorityKeyFile = root / "key.asc";
    submission::EnvelopeInput input;
    input.packagedFile = root / "nagy.xml";
    input.parameters.formId = "Z0101";
    input.parameters.taxNumber = "12345678-1-42";
    submission::WriteEnvelope(settings, input, root / "nagy.mf", nullptr);
    return root;
}

void BM_ZarvexSeal(benchmark::State& state) {
    const fs::path root = package();
    const std::string command = "'" + (kProg / "zarvex" / "zarvex").string() + "' titkosit '" +
                                (root / "nagy.mf").string() + "' '" +
                                (root / "nagy.bzip2").string() + "' '" +
                                (root / "nagy.kr").string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("zarvex failed");
    // This counter is the size of the compressed input that each run seals.
    state.counters["bytes"] = static_cast<double>(fs::file_size(root / "nagy.bzip2"));
}
BENCHMARK(BM_ZarvexSeal)->Unit(benchmark::kMillisecond);

void BM_ZarvexPeer_tar_gpg(benchmark::State& state) {
    const fs::path root = package();
    // The peer archives the same two files with tar and pipes them into gpg. It uses
    // --compress-algo none because the input is already bzip2, --trust-model always for the
    // freshly made key, and --yes so peer.kr is overwritten each iteration.
    const std::string command =
        "cd '" + root.string() + "' && tar -cf - nagy.mf nagy.bzip2 | gpg --homedir '" +
        (root / "gpg").string() +
        "' --batch --yes --trust-model always --compress-algo none --recipient-file key.asc "
        "--output peer.kr --encrypt";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("tar | gpg failed");
}
BENCHMARK(BM_ZarvexPeer_tar_gpg)->Unit(benchmark::kMillisecond);

}  // namespace

// This supplies the standard Google Benchmark main, which parses the flags and runs every
// registered benchmark.
BENCHMARK_MAIN();
