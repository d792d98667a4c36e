// The browser docks of the main window: the user's custom docks and the
// cloud-B2B ones, each family kept in "BasicWindow" of the global
// configuration as a JSON array of title, URL and id.

#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "window-dock-browser.hpp"
#include "window-extra-browsers.hpp"

#include "log/log-wrappers.hpp"
#include <host-api/settings.h>
#include <libwidgetkit/VTOWidgetCloseHook.h>

#include <nlohmann/json.hpp>

#include <QAction>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QUuid>

#include <cstdlib>
#include <string>

namespace {

// One entry of the stored array; a member that is missing or not a string stays empty.
struct StoredDock {
	QString title;
	QString url;
	QString uuid;
};

// Returns the entries in stored order, and an empty list when the configuration, the key or a
// valid array is lacking.
std::vector<StoredDock> read_stored_docks(const char *key)
{
	std::vector<StoredDock> docks;
	config_t *config = global_config();
	const char *text = config ? config_get_string(config, "BasicWindow", key) : nullptr;
	if (!text || !*text)
		return docks;
	// With exceptions turned off, broken text yields a discarded value, which is not an array and
	// ends in the check below.
	const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
	if (!doc.is_array())
		return docks;
	// An odd item is kept, not skipped: [{"title": "Chat"}, 5] gives two entries, the first with
	// only a title, the second wholly empty.
	auto member = [](const nlohmann::json &item, const char *name) {
		if (!item.is_object())
			return QString();
		const auto it = item.find(name);
		return it != item.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
	};
	for (const nlohmann::json &item : doc)
		docks.push_back({member(item, "title"), member(item, "url"), member(item, "uuid")});
	return docks;
}

// As json11 writes it: ", " between items, ": " after keys.
std::string json11_string(const QString &text)
{
	// dump adds the quotes and escapes what is inside, so a quote in a title cannot end the string
	// early.
	return nlohmann::json(text.toStdString()).dump();
}

// The lists run in parallel by index and docks sets the count. A title or URL beyond its list's
// end, or the id of a null dock, is stored as an empty string; no docks at all give "[]".
void store_docks(const char *key, const QList<std::shared_ptr<QDockWidget>> &docks, const QStringList &titles,
		 const QStringList &urls)
{
	config_t *config = global_config();
	if (!config)
		return;
	std::string text = "[";
	for (qsizetype i = 0; i < docks.size(); ++i) {
		const QString uuid = docks[i] ? docks[i]->property("uuid").toString() : QString();
		if (i)
			text += ", ";
		text += "{\"title\": " + json11_string(titles.value(i)) + ", \"url\": " + json11_string(urls.value(i)) +
			", \"uuid\": " + json11_string(uuid) + "}";
	}
	text += "]";
	config_set_string(config, "BasicWindow", key, text.c_str());
}

} // namespace

// A new id loses its braces and hyphens and is left with 32 hex digits. Cleaning a clean id
// changes nothing, so a stored id survives each restore.
QString OBSBasic::cleanDockId(const QString &id)
{
	static const QRegularExpression marks(QStringLiteral("[{}-]"));
	QString clean = id.isEmpty() ? QUuid::createUuid().toString() : id;
	return clean.remove(marks);
}

// Centres the dock over the window: 460 by 600 over a 1000 by 700 window at (100, 50) gives
// offsets 270 and 50, so (370, 100). The offsets are never negative, so a larger dock starts right
// of and below the window's corner.
QPoint OBSBasic::firstDockPlace(const QPoint &mainPos, const QSize &mainSize, const QSize &dockSize)
{
	const int dx = std::abs(qRound(mainSize.width() / 2.0) - qRound(dockSize.width() / 2.0));
	const int dy = std::abs(qRound(mainSize.height() / 2.0) - qRound(dockSize.height() / 2.0));
	return mainPos + QPoint(dx, dy);
}

BrowserDock *OBSBasic::createBrowserDock(const QString &title, const QString &url, const QString &uuid,
					 bool firstCreate, const QByteArray &geometry, bool zrb2b)
{
	const int version = browser_panel_version();
	auto *dock = new BrowserDock(title);
	const QString id = cleanDockId(uuid);
	addDockDetachButton(dock, id, false);
	dock->setProperty("uuid", id);
	dock->setObjectName(QStringLiteral("browserDock"));
	dock->resize(460, 600);
	dock->setMinimumSize(80, 80);
	dock->setAllowedAreas(Qt::AllDockWidgetAreas);

	if (auto *frame = dynamic_cast<VTOWidgetCloseHook *>(mainFrame.data())) {
		// The listener may outlive the dock; the guarded pointer turns null when the dock is
		// deleted, and the listener then does nothing.
		QPointer<BrowserDock> guarded = dock;
		frame->addCloseListener([guarded] {
			if (guarded)
				guarded->closeEmbeddedBrowser();
		});
	}

	const std::string address = url.toStdString();
	const std::string script =
		twitch_popout_script(url, vto::settings::twitchSiteDomain(), vto::settings::twitchSiteRoot());
	dock->setPageSetup(address, script, version > 0);
	// Without a browser panel the widget is null, and the dock is still added, only without a
	// page.
	QCefWidget *widget =
		browser_panel ? browser_panel->newBrowserWidget(dock, address, browser_dock_cookie_store()) : nullptr;
	if (widget) {
		if (version > 0)
			widget->permitAllPopups(true);
		if (!script.empty())
			widget->setInitScript(script);
		dock->setWidget(widget);
	}
	dock->setWindowTitle(title);

	AddDockWidget(dock, Qt::RightDockWidgetArea, !zrb2b, zrb2b);

	// A new dock floats centred over the window, which relies on the resize above; geometry counts
	// only for docks that are not new. A restored custom dock passes none and takes neither
	// branch.
	if (firstCreate) {
		dock->setFloating(true);
		dock->move(firstDockPlace(mapToGlobal(QPoint(0, 0)), size(), dock->size()));
		dock->show();
		dock->setProperty("vis", true);
	} else if (!geometry.isEmpty()) {
		dock->restoreGeometry(geometry);
	}
	return dock;
}

// The three lists grow together, because storeExtraBrowserDocks matches them by index.
void OBSBasic::appendExtraBrowserDock(const QString &title, const QString &url, const QString &uuid, bool firstCreate)
{
	BrowserDock *dock = createBrowserDock(title, url, uuid, firstCreate, QByteArray(), false);
	browserExtraDocks.append(HoldExtraDock(dock));
	browserExtraDockNames.append(title);
	browserExtraDockUrls.append(url);
}

// The family's separator comes with its first dock (AddDockWidget).
void OBSBasic::restoreExtraBrowserDocks()
{
	for (const StoredDock &stored : read_stored_docks("ExtraBrowserDocks"))
		appendExtraBrowserDock(stored.title, stored.url, stored.uuid, false);
}

void OBSBasic::restoreZrb2bBrowserDocks()
{
	for (const StoredDock &stored : read_stored_docks("Zrb2bBrowserDocks"))
		createBrowserDock(stored.title, stored.url, stored.uuid, false, QByteArray());
}

void OBSBasic::storeExtraBrowserDocks()
{
	store_docks("ExtraBrowserDocks", browserExtraDocks, browserExtraDockNames, browserExtraDockUrls);
}

void OBSBasic::storeZrb2bBrowserDocks()
{
	store_docks("Zrb2bBrowserDocks", zrb2bBrowserDocks, zrb2bBrowserDockNames, zrb2bBrowserDockUrls);
}

// All three lists are emptied together to stay in step. The stored configuration keeps its entries
// until storeExtraBrowserDocks runs.
void OBSBasic::removeAllExtraBrowserDocks()
{
	browserExtraDockUrls.clear();
	browserExtraDockNames.clear();
	browserExtraDocks.clear();
}

void OBSBasic::openExtraBrowsersDialog()
{
	// A dialog that still exists is shown and brought to the front, so a second one is not created
	// beside it.
	if (OBSExtraBrowsers *open = extraBrowsersDialog.data()) {
		open->show();
		open->raise();
		return;
	}
	extraBrowsersDialog = new OBSExtraBrowsers(this);
	extraBrowsersDialog->show();
}
