// Serves simulated programmer boxes on pseudo-terminals for tests that start the real program
// as a process:
//
//   boxsim_serve --count N --dir FOLDER [--keys QuenbyKeys.ini] [--status-packets] [--dump FOLDER]
//
// Links FOLDER/COM1 .. FOLDER/COMN to the boxes, prints "ready N", then one line per packet a
// box receives ("COM2 rx 0x100 0": port, command code in hex (0x100 = link check), parameter),
// "COM2 answered P" once the host has read every answer to the P packets the box took so far,
// until SIGTERM or SIGINT arrives (also sent when the process that started it ends). Then it removes its links, prints
// "summary COMn packets=P linkchecks=L downloads=D" for every box, and exits with 0. With --dump
// each box's downloaded image (its 2 MB store) is written to FOLDER/COMn.img before the summary.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/boxsim/BoxSim.h"

namespace {

using quenby::boxsim::TBoxConfig;
using quenby::boxsim::TBoxSim;

struct TOptions {
    int count = 0;
    std::string dir;
    std::string keys;
    bool statusPackets = false;
    std::string dump;
};

bool ParseOptions(int argc, char **argv, TOptions &o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--count" && hasValue) {
            o.count = std::atoi(argv[++i]);
        } else if (a == "--dir" && hasValue) {
            o.dir = argv[++i];
        } else if (a == "--keys" && hasValue) {
            o.keys = argv[++i];
        } else if (a == "--dump" && hasValue) {
            o.dump = argv[++i];
        } else if (a == "--status-packets") {
            o.statusPackets = true;
        } else {
            return false;
        }
    }
    return o.count >= 1 && o.count <= 12 && !o.dir.empty();
}

struct TServedBox {
    std::string port;
    std::string link;
    std::unique_ptr<TBoxSim> box;
    std::size_t printed = 0;
    std::size_t linkChecks = 0;
    std::size_t downloads = 0;  // project blocks received (0x53), one per download
    std::size_t answered = 0;   // packets whose answers the host has been seen to read
};

// Prints the packets a box received since the last call.
void PrintNew(TServedBox &s) {
    const auto packets = s.box->Received();
    for (; s.printed < packets.size(); ++s.printed) {
        const auto &p = packets[s.printed];
        if (p.cmd == quenby::boxsim::kLinkCheck) ++s.linkChecks;
        if (p.cmd == 0x53) ++s.downloads;
        std::printf("%s rx 0x%X %u\n", s.port.c_str(), static_cast<unsigned>(p.cmd), static_cast<unsigned>(p.param));
    }
}

// Prints "answered" once the host has taken every answer to the packets printed so far.
void PrintAnswered(TServedBox &s) {
    if (s.printed == s.answered || !s.box->Quiet()) return;
    s.answered = s.printed;
    std::printf("%s answered %zu\n", s.port.c_str(), s.answered);
}

// Writes the box's downloaded image to dir/port.img; false when the file cannot be written.
bool DumpStoredImage(const TServedBox &s, const std::string &dir) {
    const auto image = s.box->Read(quenby::boxsim::TArea::StoredImage, 0, quenby::boxsim::kStoredImageSize);
    std::FILE *f = std::fopen((dir + "/" + s.port + ".img").c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
    TOptions opt;
    if (!ParseOptions(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: %s --count N(1..12) --dir FOLDER [--keys INI] [--status-packets] [--dump FOLDER]\n",
                     argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test that started us
    const int sfd = signalfd(-1, &mask, SFD_CLOEXEC);
    if (sfd < 0) {
        std::perror("signalfd");
        return 1;
    }

    TBoxConfig config;
    config.statusPackets = opt.statusPackets;
    if (!opt.keys.empty() && !quenby::boxsim::ReadKeysFile(opt.keys, config)) {
        std::fprintf(stderr, "cannot read %s\n", opt.keys.c_str());
        return 1;
    }
    std::vector<TServedBox> boxes(static_cast<std::size_t>(opt.count));
    try {
        for (int i = 0; i < opt.count; ++i) {
            auto &s = boxes[static_cast<std::size_t>(i)];
            s.port = "COM" + std::to_string(i + 1);
            config.extraText = "SIMBOX" + std::to_string(1000 + i);
            s.box = std::make_unique<TBoxSim>(config);
            s.link = s.box->LinkAs(opt.dir, s.port);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot set up the boxes: %s\n", e.what());
        return 1;
    }
    std::printf("ready %d\n", opt.count);

    bool running = true;
    while (running) {
        pollfd fd{sfd, POLLIN, 0};
        if (::poll(&fd, 1, 5) > 0 && (fd.revents & POLLIN)) running = false;
        for (auto &s : boxes) {
            PrintNew(s);
            PrintAnswered(s);
        }
    }
    for (auto &s : boxes) {
        PrintNew(s);
        std::error_code ec;
        std::filesystem::remove(s.link, ec);
        if (!opt.dump.empty() && !DumpStoredImage(s, opt.dump))
            std::fprintf(stderr, "cannot dump %s\n", s.port.c_str());
        std::printf("summary %s packets=%zu linkchecks=%zu downloads=%zu\n", s.port.c_str(), s.printed,
                    s.linkChecks, s.downloads);
    }
    ::close(sfd);
    return 0;
}
