// The submission mailbox as the housekeeping windows see it: two hooks the program sets when the
// mailbox exists. Without them every window lists ".dat" files only and shows no status panel;
// with them the windows open the mailbox before they are shown and poll it while showing.
#pragma once

#include <functional>

namespace zeno::housekeeping {

struct MailboxHooks {
    // Opens the mailbox; answers whether it exists (and so whether states beyond
    // "Módosítható" are offered).
    std::function<bool()> OpenMailbox;
    // Brings the state files up to date with the mailbox.
    std::function<void()> PollMailbox;

    // Runs OpenMailbox when set; false without it.
    bool open() const { return OpenMailbox && OpenMailbox(); }
    void poll() const {
        if (PollMailbox) PollMailbox();
    }
};

}  // namespace zeno::housekeeping
