#include "twitch-dashboard-page.h"

#include "server-thread.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QMap>

#include <mutex>

namespace vto::services {

namespace {

const char *behaviour_name(TwitchDashboardPage::Behaviour behaviour)
{
	switch (behaviour) {
	case TwitchDashboardPage::Behaviour::SavesTwice:
		return "twice";
	case TwitchDashboardPage::Behaviour::SaveFails:
		return "fails";
	case TwitchDashboardPage::Behaviour::InputError:
		return "error";
	case TwitchDashboardPage::Behaviour::NeverShowsRow:
		return "never";
	case TwitchDashboardPage::Behaviour::Saves:
		break;
	}
	return "saves";
}

// The editor builds its button row a moment after the page loaded, and its
// button changes colour only after the click has been handled, as Twitch's does.
constexpr const char k_page[] = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Edit stream info</title>
<style>
body { margin: 0; background: #18181b; color: #efeff1; font: 14px sans-serif; }
.edit-stream-info-popout { padding: 16px 24px; }
.group { display: flex; margin-bottom: 14px; }
.group > div:first-child { width: 140px; }
.group input { width: 480px; padding: 6px; background: #0e0e10; color: #efeff1; border: 1px solid #464649; }
.hint { margin: 4px 0 0; color: #adadb8; font-size: 12px; }
.edit-stream-info-buttons button { background-color: rgb(145, 71, 255); color: #fff; border: none; padding: 8px 18px; }
.edit-stream-info-buttons button.busy { background-color: rgb(83, 83, 95); }
.tw-snackbar { padding: 8px 12px; margin-top: 6px; color: #000; }
.tw-snackbar.saved { background-color: rgb(0, 245, 147); }
.tw-snackbar.failed { background-color: rgb(235, 4, 0); }
.error-text { color: rgb(255, 130, 128); margin: 4px 0 0; font-size: 12px; }
</style></head>
<body>
<div class="edit-stream-info-popout">
 <div class="edit-broadcast-scrollable">
  <div class="group"><div><label id="edit-broadcast-title-formgroup">Title</label></div>
   <div><input id="title" value="Playing with friends"><p class="hint">What your stream is about</p></div></div>
  <div class="group"><div><label id="edit-broadcast-go-live-formgroup">Go Live Notification</label></div>
   <div><input value="I am live!"><p class="hint">Sent to your followers</p></div></div>
  <div class="group"><div><label>Category</label></div><div><input value="Just Chatting"></div></div>
 </div>
 <div id="buttons-holder"></div>
 <div class="snackbar-list"><div class="snackbar-list__items"></div></div>
</div>
<script>
(function () {
	var behaviour = '%BEHAVIOUR%';
	var snackbars = document.querySelector('.snackbar-list__items');
	function addSnackbar(kind) {
		var item = document.createElement('div');
		item.className = 'tw-snackbar ' + kind;
		item.textContent = kind === 'saved' ? 'Stream info saved' : 'Could not save';
		snackbars.appendChild(item);
	}
	function showTitleError() {
		if (document.getElementById('edit-broadcast-title-formgroup-error'))
			return;
		var error = document.createElement('p');
		error.id = 'edit-broadcast-title-formgroup-error';
		error.className = 'error-text';
		error.textContent = 'Title is required';
		document.getElementById('title').parentElement.appendChild(error);
	}
	function save(button) {
		setTimeout(function () { button.classList.add('busy'); }, 20);
		setTimeout(function () {
			button.classList.remove('busy');
			if (behaviour === 'error') {
				showTitleError();
			} else if (behaviour === 'fails') {
				addSnackbar('failed');
			} else {
				addSnackbar('saved');
				if (behaviour === 'twice')
					setTimeout(function () { addSnackbar('saved'); }, 100);
			}
		}, 200);
	}
	if (behaviour === 'never')
		return;
	setTimeout(function () {
		var row = document.createElement('div');
		row.className = 'edit-stream-info-buttons';
		var button = document.createElement('button');
		button.textContent = 'Done';
		button.addEventListener('click', function () { save(button); });
		row.appendChild(button);
		document.getElementById('buttons-holder').appendChild(row);
	}, 200);
})();
</script>
</body></html>
)HTML";

} // namespace

struct TwitchDashboardPage::Impl {
	ServerThread server;
	mutable std::mutex mutex;
	QMap<QString, int> loads;
};

TwitchDashboardPage::TwitchDashboardPage() : d(std::make_unique<Impl>()) {}

TwitchDashboardPage::~TwitchDashboardPage() = default;

bool TwitchDashboardPage::start()
{
	return d->server.start();
}

void TwitchDashboardPage::stop()
{
	d->server.stop();
}

QString TwitchDashboardPage::baseUrl() const
{
	return d->server.baseUrl();
}

QString TwitchDashboardPage::pageUrl(const QString &userName) const
{
	return baseUrl() + QStringLiteral("/popout/u/") + userName + QStringLiteral("/stream-manager/edit-stream-info");
}

void TwitchDashboardPage::addUser(const QString &userName, Behaviour behaviour)
{
	const QByteArray body = QByteArray(k_page).replace("%BEHAVIOUR%", behaviour_name(behaviour));
	Impl *impl = d.get();
	d->server.route(QStringLiteral("/popout/u/") + userName + QStringLiteral("/stream-manager/edit-stream-info"),
			[impl, userName, body](const QHttpServerRequest &) {
				{
					std::lock_guard lock(impl->mutex);
					++impl->loads[userName];
				}
				return QHttpServerResponse("text/html; charset=utf-8", body);
			});
}

int TwitchDashboardPage::loads(const QString &userName) const
{
	std::lock_guard lock(d->mutex);
	return d->loads.value(userName);
}

} // namespace vto::services
