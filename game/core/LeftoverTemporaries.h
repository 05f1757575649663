#pragma once
// The copies a write leaves behind when it is cut off (a kill, a power cut) between
// making its temporary and renaming it over the file. Each is a whole copy of the file;
// a start removes them, only while it holds the single-instance lock, so that no other
// instance is in the middle of a write.
#include <string>

namespace Lumo {

// The folders the writers put their files in; an empty one is the working folder.
struct WriterFolders {
    std::string profiles;  // profile.dat
    std::string saves;     // the saved games, "<name>.sav"
    std::string scores;    // the score library's table and game records
};

// Removes the writers' own temporaries from the folders and nothing else: a name must be
// "<file>.tmp" and six letters or digits, with <file> a name that writer gives its file.
// Returns how many were removed.
int RemoveLeftoverTemporaries(const WriterFolders& folders);

}  // namespace Lumo
