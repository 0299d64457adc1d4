// Replaces one file and does nothing else, for the tests that kill a write at one system call
// of their choice (strace's fault injection) and look at what it left.
// usage: test_am_write_once <target> <bytes> <unnamed|named>
#include "am_temporaryfile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    using zolvane::am::TemporaryKind;
    if (argc != 4)
        return 2;
    const std::vector<unsigned char> data(std::strtoul(argv[2], nullptr, 10), 'n');
    const TemporaryKind kind = std::strcmp(argv[3], "named") == 0 ? TemporaryKind::Named : TemporaryKind::Unnamed;
    const auto replaced = zolvane::am::replaceFile(argv[1], data.data(), data.size(), 0644,
                                                   zolvane::am::WriteSync::Synced, kind);
    return replaced == zolvane::am::Replaced::Done ? 0 : 1;
}
