#include "MailSource.h"

#include "CommandLine.h"

#include <filesystem>

namespace ts::cli {

bool ParseMailSourceOption(const std::string& argument, const std::function<std::string()>& value,
                           TMailSource& source)
{
    TMailSourceKind kind = TMailSourceKind::None;
    if (argument == "--maildir")
        kind = TMailSourceKind::Maildir;
    else if (argument == "--mbox")
        kind = TMailSourceKind::Mbox;
    else
        return false;
    if (source.Kind != TMailSourceKind::None)
        throw EUsageError("give only one of --maildir and --mbox");
    source.Kind = kind;
    source.Location = std::filesystem::absolute(value()).lexically_normal().string();
    return true;
}

std::unique_ptr<TMailStore> OpenMailSource(const TMailSource& source)
{
    switch (source.Kind) {
    case TMailSourceKind::Maildir:
        return OpenMaildirStore(source.Location);
    case TMailSourceKind::Mbox:
        return OpenMboxStore(source.Location);
    case TMailSourceKind::None:
        break;
    }
    throw EUsageError("mail needs a source: --maildir DIR or --mbox PATH");
}

const char* MailSourceUsage()
{
    return R"(  --maildir DIR         a Maildir folder with its subfolders (Maildir++ ".Sub" and
                        nested; Evolution, KMail, mutt, ~/Maildir)
  --mbox PATH           an mbox file, or a folder of them with NAME.sbd subfolders
                        (Thunderbird's local folders, ~/mail)
)";
}

} // namespace ts::cli
