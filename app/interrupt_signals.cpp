// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/interrupt_signals.h"

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace quillon {

namespace {

// Turns SIGINT, SIGTERM and SIGHUP into data that a running job can poll for. The constructor
// blocks them and opens a signalfd on the same set, from which caught() reads. Once the job has
// cleaned up, end_by_caught_signal() raises the remembered signal again with its default action.
sigset_t interrupting_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

InterruptSignals::InterruptSignals() {
    const sigset_t set = interrupting_signals();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    blocked_ = true;
    descriptor_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor_ < 0) {
        // Without a descriptor the blocked signals could not be read, so they are let through
        // again.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        blocked_ = false;
    }
}

InterruptSignals::~InterruptSignals() {
    if (descriptor_ >= 0)
        close(descriptor_);
    if (blocked_) {
        const sigset_t set = interrupting_signals();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

int InterruptSignals::caught() {
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so the loop ends when it is empty; a SIGTERM read after a
    // SIGINT is consumed without replacing it.
    while (descriptor_ >= 0 && read(descriptor_, &info, sizeof info) == sizeof info) {
        if (caught_ == 0)
            caught_ = static_cast<int>(info.ssi_signo);
    }
    return caught_;
}

void InterruptSignals::end_by_caught_signal() {
    const int signal_number = caught();
    if (signal_number == 0)
        return;
    std::signal(signal_number, SIG_DFL);
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
    // While blocked, the raised signal would only stay pending, so unblocking comes before
    // raise().
    const sigset_t set = interrupting_signals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    blocked_ = false;
    raise(signal_number);
}

void InterruptSignals::unblock_in_child() {
    // A child inherits the blocked mask, even across exec, so it is emptied.
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

} // namespace quillon
