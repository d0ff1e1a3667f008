/*
 * Keeps the progress, count text and cancel flag that the generation window reads.
 */
#include "submission/generation_monitor.h"

#include "platform/interaction.h"
#include "platform/num_text.h"
#include "platform/text_codec.h"

namespace zeno::submission {

void GenerationMonitor::start(int maximum) {
    running_ = true;
    cancelled_ = false;
    maximum_ = maximum;
    position_ = 0;
    count_.clear();
}

void GenerationMonitor::advance(int written) {
    // The position counts the block about to be written: advance(0) gives 1.
    position_ = written + 1;
    if (written > 0) count_ = num::formatInt(written) + " db";
}

bool GenerationMonitor::closeRequested() {
    if (!running_) return true;
    // The question is asked at most once per run; after a yes, later closes are refused without
    // asking.
    if (!cancelled_ && ui_.question(text::W("Megszakítja a betöltést?")) == Answer::Yes)
        cancelled_ = true;
    return false;
}

}  // namespace zeno::submission
