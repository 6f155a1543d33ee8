/*
 * Turns the JSON text of a board into a BoardData, or into an error text and no value. loadBoard
 * reads the text and passes it to parseBoard, which checks the root through readBoard and its
 * pictures through readPicture.
 */
#include "memory/rules/board_file.h"

#include "memory/rules/memory_rules.h"
#include "platform/core/data_file.h"
#include "platform/core/text_file.h"

namespace memory {
namespace {

using platform::DataReader;
using platform::DataValue;

bool readPicture(DataReader& reader, DataValue entry, const std::string& at, Picture& picture) {
    const auto value = reader.require(entry, at, "value");
    // A picture worth 0 coins is accepted; a missing field or a value above kMostCoins is refused.
    return reader.requireString(entry, at, "art", picture.art) && value &&
           reader.intValue(*value, DataReader::join(at, "value"), picture.value, 0, kMostCoins);
}

bool readBoard(DataReader& reader, DataValue root, BoardData& board) {
    const auto cards = reader.require(root, "", "cards");
    if (!cards || !reader.intValue(*cards, "cards", board.cards, kCopies, kCopies * kMostPictures))
        return false;
    if (!reader.readObjects(root, "pictures", 1, kMostPictures, true, {"art", "value"}, board.pictures,
                            readPicture))
        return false;
    const auto dealt = static_cast<int>(board.pictures.size()) * kCopies;
    // The count in the file is a cross-check on the pictures: 9 pictures make 27 cards, so a file
    // that says 24 is refused.
    if (dealt != board.cards)
        return reader.fail("pictures", std::to_string(board.pictures.size()) + " pictures make " +
                                           std::to_string(dealt) + " cards, but the board holds " +
                                           std::to_string(board.cards));
    return true;
}

}  // namespace

std::optional<BoardData> parseBoard(const std::string& jsonText, const std::string& fileName,
                                    std::string& error) {
    return platform::readDataObject<BoardData>(jsonText, fileName, {"cards", "pictures"}, error, readBoard);
}

std::optional<BoardData> loadBoard(const std::string& path, std::string& error) {
    std::string text;
    if (!platform::readTextFile(path, text, error)) return std::nullopt;
    // The path doubles as the file name in parseBoard's messages.
    return parseBoard(text, path, error);
}

}  // namespace memory
