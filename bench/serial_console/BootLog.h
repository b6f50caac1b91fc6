#pragma once
// What a board's console writes while it boots, as a kernel and systemd write it: lines of about
// 80 bytes ending in CR LF, the kernel's with their time stamps, systemd's status words in SGR
// colours, and here and there a UTF-8 character (a degree sign, a micro sign, an arrow, an
// ellipsis). The same text each run.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace bench {

struct BootLog {
    std::string text;
    std::size_t lines = 0;
    std::size_t coloured = 0;  // lines with SGR codes
    std::size_t utf8 = 0;      // lines with a character past ASCII
};

inline BootLog bootLog(std::size_t atLeast)
{
    static const char* const kernel[] = {
        "usb 1-1.%u: new high-speed USB device number %u using xhci_hcd",
        "EXT4-fs (mmcblk0p%u): mounted filesystem with ordered data mode.",
        "thermal thermal_zone0: CPU at 4%u \xC2\xB0""C, trip point 85 \xC2\xB0""C, zone %u",
        "brcmfmac: Firmware: BCM4345/%u wl0: Nov  1 2021 00:37:25 version 7.45",
        "random: crng init done, took %u \xC2\xB5s after %u interrupts",
        "eth0: renamed from end%u \xE2\x86\x92 link is up at 1000 Mb/s, full duplex",
        "systemd[1]: Mounting sys-kernel-debug.mount - Kernel Debug (%u)...",
        "mmc%u: new ultra high speed DDR50 SDXC card at address aaaa",
    };
    static const char* const systemd[] = {
        "[\x1B[0;32m  OK  \x1B[0m] Started \x1B[0;1;39mjournald.service\x1B[0m - Journal Service %u.",
        "[\x1B[0;32m  OK  \x1B[0m] Reached target \x1B[0;1;39mlocal-fs.target\x1B[0m - Local File Systems.",
        "[\x1B[0;1;31mFAILED\x1B[0m] Failed to start \x1B[0;1;39mnet-wait-%u.service\x1B[0m \xE2\x80\xA6",
        "         Starting \x1B[0;1;39mmodprobe@fuse.service\x1B[0m - Load Kernel Module fuse %u\xE2\x80\xA6",
    };
    BootLog log;
    char line[256];
    for (unsigned i = 0; log.text.size() < atLeast; ++i) {
        int n = 0;
        if (i % 5 == 4) {
            // A systemd line every fifth, as the boot's second half writes them.
            n = std::snprintf(line, sizeof line, systemd[(i / 5) % 4], i % 97);
            ++log.coloured;
        } else {
            const char* message = kernel[(i * 7) % 8];
            char text[160];
            std::snprintf(text, sizeof text, message, i % 10, i % 127);
            n = std::snprintf(line, sizeof line, "[%5u.%06u] %s", i / 1000, (i * 7919u) % 1000000u, text);
        }
        const std::string_view written(line, static_cast<std::size_t>(n));
        if (std::any_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            ++log.utf8;
        log.text.append(written);
        log.text += "\r\n";
        ++log.lines;
    }
    return log;
}

}  // namespace bench
