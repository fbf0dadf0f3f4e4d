/*
 * Provides the default ReadItems, which calls ReadItem once per identifier in the given order and
 * skips items that throw EMailItemGone.
 */
#include "mail/MailStore.h"

namespace ts {

void TMailStore::ReadItems(const std::string& folderId, const std::vector<std::string>& itemIds,
                           const std::function<void(const TMailMessage&)>& visit)
{
    for (const std::string& itemId : itemIds) {
        TMailMessage message;
        try {
            message = ReadItem(folderId, itemId);
        } catch (const EMailItemGone&) {
            continue;
        }
        visit(message);
    }
}

} // namespace ts
