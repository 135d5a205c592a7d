/*
 * Builds, once, the set of asset files the games may read, and answers whether a file is in it,
 * comparing in lower case. The set holds the table's sound and animation paths and each picture
 * path, both bare and with .png or .jpg. It also holds the pictures each animation's XML names,
 * moved into that animation's folder, and the undersea song with the clips it lists. The animation
 * and song XML files are read from TOLVA_ASSET_DIR while the set is built.
 */
#include "tests/games/e2e/game_manifest.h"

#include <cctype>
#include <set>

#include "tests/assets/game_assets_table.h"
#include "tests/framework/file_test_support.h"

namespace games_e2e {

namespace {

// Each byte goes through unsigned char so that bytes above 127 never reach tolower as negative
// values.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The names the table gives, in lower case, and the files its animations
// name, as "folder/file".
struct Manifest {
    std::set<std::string> names;
    Manifest()
    {
        // The road trip's map, read beside its pictures.
        names.insert("games/roadtrip/roadnodes.xml");
        for (const game_assets::Sound& sound : game_assets::Sounds())
            names.insert(Lower(sound.path));
        for (const game_assets::Picture& picture : game_assets::Pictures()) {
            names.insert(Lower(picture.path));
            for (const char* extension : {".png", ".jpg"})
                names.insert(Lower(std::string(picture.path) + extension));
        }
        for (const game_assets::Animation& animation : game_assets::Animations()) {
            const std::string path = animation.path;
            names.insert(Lower(path));
            // The pictures its XML names (<img name="...">), beside it.
            const std::string xml = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/" + path);
            // The folder keeps its trailing slash; with no slash, rfind gives npos and npos + 1
            // wraps to 0, so the folder is empty.
            const std::string folder = path.substr(0, path.rfind('/') + 1);
            for (size_t at = xml.find("<img name=\""); at != std::string::npos; at = xml.find("<img name=\"", at + 1)) {
                // 11 is the length of `<img name="`, so start is the name's first character.
                const size_t start = at + 11;
                const size_t end = xml.find('"', start);
                if (end == std::string::npos)
                    break;
                std::string name = xml.substr(start, end - start);
                const size_t slash = name.find_last_of("/\\");
                names.insert(Lower(folder + (slash == std::string::npos ? name : name.substr(slash + 1))));
            }
        }
        // The undersea song and the clips it names (its notes and endings),
        // which the assets' tests check with the song.
        const std::string song = "games/undersea/sfx/21001.xml";
        names.insert(song);
        const std::string xml = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/" + song);
        for (const char* list : {"notes", "complete"}) {
            const std::string open = std::string("<") + list + ">";
            const std::string close = std::string("</") + list + ">";
            for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
                const size_t end = xml.find(close, at);
                const std::string inside = xml.substr(at + open.size(), end - at - open.size());
                // A list with no inner tag holds a single clip, so <complete>end</complete> gives
                // games/undersea/sfx/end.ogg.
                if (inside.find('<') == std::string::npos) {
                    names.insert(Lower("games/undersea/sfx/" + inside + ".ogg"));
                    continue;
                }
                // <C4>clip</C4> rows.
                for (size_t gt = inside.find('>'); gt != std::string::npos; gt = inside.find('>', gt + 1)) {
                    const size_t lt = inside.find('<', gt);
                    // Text between a '>' and the next '<' counts only when it is not empty and
                    // starts with neither a newline nor a blank, which skips the gaps between
                    // rows; "<C4>n1</C4>" yields n1.
                    if (lt != std::string::npos && lt > gt + 1 && inside[gt + 1] != '\n' && inside[gt + 1] != ' ')
                        names.insert(Lower("games/undersea/sfx/" + inside.substr(gt + 1, lt - gt - 1) + ".ogg"));
                }
            }
        }
    }
};

}  // namespace

bool InGameManifest(const std::string& file)
{
    // The manifest is built on the first call and reused afterwards, so the XML files are read
    // once per process.
    static const Manifest manifest;
    return manifest.names.count(Lower(file)) != 0;
}

}  // namespace games_e2e
