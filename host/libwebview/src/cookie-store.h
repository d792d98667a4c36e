#pragma once
// A cookie store of the browser panels over its folder's shared profile.

#include "libwebview/browser-panel.h"
#include "profile-entry.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace vto::webview {

class CookieStore final : public VTOQCefCookieManager {
public:
	explicit CookieStore(std::shared_ptr<ProfileEntry> entry);
	~CookieStore() override;

	bool removeCookies(const std::string &url, const std::string &name) override;
	bool flushCookies() override;
	void readAllCookies(const CookiesCallback &callback) override;
	bool putCookie(const std::string &url, const std::string &name, const std::string &value,
		       const std::string &domain, const std::string &path, bool httpOnly) override;

	const std::shared_ptr<ProfileEntry> &entry() const { return profileEntry; }

private:
	std::shared_ptr<ProfileEntry> profileEntry;
	// Context of the queued answers: they are dropped with the store.
	std::unique_ptr<QObject> context;
};

// The store's entry when it is one of ours, else null.
std::shared_ptr<ProfileEntry> entryOf(QCefCookieManager *store);

} // namespace vto::webview
