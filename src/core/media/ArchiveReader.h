#pragma once
// ZIP (self-extracting ZIP included) and RAR archives read with libarchive: which
// files are archives, their members, and the members' bytes. Nothing is ever
// extracted to disk. Every call works on its own archive object, so any thread may
// call at any time.

#include "engine/MediaReaders.h"
#include "shell/SecretStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace ts::arc {

// The password tried on encrypted members, a secret setting read on every call
// (SecretStore.h): kept in the keyring, the settings file holds only the default.
inline constexpr std::string_view kArchivePasswordName = "ArchivePassword";
inline constexpr std::string_view kArchivePasswordDefault = "73";

// Where the password is kept: the system keyring, unless a test sets a store of its
// own (nullptr: the keyring again).
void SetPasswordStore(TSecretStore* store);

// Whether the file holds a ZIP archive behind whatever comes first (the program
// stub of a self-extracting archive); the engine asks this of ".EXE" files.
bool CarriesZipArchive(const std::string& path);

// Regular files in listing order with their UTF-8 stored path and unpacked size.
// Folders, links and zero-length RAR entries are left out; zero-length ZIP files
// are members. An archive that cannot be opened has none; a damaged one has the
// members before the damage. The state says which of these it was.
TArcListing ListArchiveMembers(const std::string& path);

// Streams the members ListArchiveMembers lists, in that order, with the position
// in that list: Begin, Data per block, End. End(true) only when the read ended
// cleanly with as many bytes as the entry declares; members the password does not
// open end false. Stops when the sink is cancelled (the member being read ends
// false).
void ReadArchiveMembers(const std::string& path, TMemberSink& sink);

} // namespace ts::arc
