// bkp_pack: packs files into a flat-file archive.
//   bkp_pack ARCHIVE.bkp FOLDER        every file below FOLDER, named by its path below it
//   bkp_pack ARCHIVE.bkp FILE...       each file under its own name (without folders)
// Folders and files may be mixed; a later entry of the same name replaces an earlier one.
#include <cstdio>
#include <string>

#include "framework/archive_writer.h"
#include "platform/folders.h"
#include "platform/text_encoding.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ARCHIVE.bkp FOLDER|FILE...\n", argv[0]);
        return 2;
    }
    TArchiveWriter writer;
    for (int i = 2; i < argc; ++i) {
        std::string path = argv[i];
        bool ok;
        if (platform::IsFolder(path)) {
            ok = writer.AddFolder(path);
        } else {
            size_t slash = path.rfind('/');
            std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            ok = writer.AddFile(path, platform::Utf8ToCp1252(name));
        }
        if (!ok) {
            std::fprintf(stderr, "bkp_pack: %s\n", writer.GetError().c_str());
            return 1;
        }
    }
    if (!writer.Write(argv[1])) {
        std::fprintf(stderr, "bkp_pack: %s\n", writer.GetError().c_str());
        return 1;
    }
    std::printf("%s: %zu entries\n", argv[1], writer.GetEntryCount());
    return 0;
}
