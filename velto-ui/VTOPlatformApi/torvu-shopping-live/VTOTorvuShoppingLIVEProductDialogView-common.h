#pragma once
// What the product add dialog's sources share.

#include "VTOTorvuShoppingLIVEDataManager.h"
#include "VTOTorvuShoppingLIVESearchKeywordItemView.h"

#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEProductItemView.h"
#include "main/object-validity.hpp"

#include <libbasekit/network-state.h>
#include <libjournal/journal.h>

namespace product_dialog {

inline constexpr const char *k_dialog_module = "VTOTorvuShoppingLIVE/ProductManager";
inline constexpr int k_page_size = 20;

inline bool networkUp()
{
	return vto::NetworkState::instance()->isAvailable();
}

inline void uiStep(const char *control)
{
	vto_ui_step(false, k_dialog_module, control, "Click", __FILE__, __LINE__);
}

inline VTOTorvuShoppingLIVEAPI::ReceiverCheck liveness()
{
	return [](const QObject *receiver) { return vto_object_is_valid(const_cast<QObject *>(receiver)); };
}

inline VTOTorvuShoppingLIVEProductItemViewCache &rowPool()
{
	return VTOTorvuShoppingLIVEProductItemViewCache::instance();
}

inline VTOTorvuShoppingLIVESearchKeywordItemViewCache &keywordPool()
{
	return VTOTorvuShoppingLIVESearchKeywordItemViewCache::instance();
}

inline VTOTorvuShoppingLIVEDataManager *shopData()
{
	return VTOTorvuShoppingLIVEDataManager::instance();
}

inline bool isProductAddress(const QString &text)
{
	return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

// The service counts its pages from 1; the dialog counts from 0, and a reply's
// page (1-based) is so the index of the page after it.
inline int servicePage(int page)
{
	return page + 1;
}

} // namespace product_dialog
