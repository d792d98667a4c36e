// The launch wizard's banner strip: the list from the back end by country,
// the images in a cache folder, sliding by arrows and touch-pad swipes, and
// a click opening the banner's page.

#include "VTOLaunchBannerList.h"
#include "VTOLaunchWizardView.h"
#include "launch-banner-service.hpp"

#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libassetkit/downloader.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOStyle.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <random>

int wizard_scaled_ms(int ms);

namespace {

constexpr const char *k_module = "VTOLaunchWizardView";
const QString k_default_banner = QStringLiteral(":/resource/images/wizard/img-banner-default.svg");
// Passes that found a request outstanding, over the whole run.
int g_outstanding_passes = 0;

// A queued connection copies its arguments and needs their type registered by name. Doing it
// during static initialisation puts it ahead of any window that connects bannerImageLoadFinished.
const bool g_results_registered = [] {
	qRegisterMetaType<std::list<vto::rsm::DownloadResult>>("std::list<vto::rsm::DownloadResult>");
	return true;
}();

// Compares the cleaned text of the paths without touching the disk. The slash added to the root
// matters: for the folder /c/Banner, the path /c/Banner/1_a.png passes, while /c/Banner2/a.png and
// /c/Banner/sub/a.png do not.
bool inside_folder(const QString &path, const QString &folder)
{
	const QString clean = QDir::cleanPath(path);
	const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
	return clean.startsWith(root) && !clean.mid(root.size()).contains(QLatin1Char('/'));
}

} // namespace

QString VTOLaunchWizardView::bannerCacheFolder()
{
	return vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/Cache/Banner");
}

QString VTOLaunchWizardView::bannerFilePath(const QString &url, int index)
{
	static const QStringList allowed{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
					 QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
	// Only the address's path is looked at, so a query does not disturb the ending: a.JPG?w=2
	// gives jpg. An ending outside the list becomes png.
	QString suffix = QFileInfo(QUrl(url).path(QUrl::FullyDecoded)).suffix().toLower();
	if (!allowed.contains(suffix))
		suffix = QStringLiteral("png");
	// The digest turns an address of any length and any characters into a plain file name, so the
	// third banner becomes 3_, the digest and the ending.
	const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
	const QString folder = bannerCacheFolder();
	const QString path = folder + QStringLiteral("/%1_%2.%3").arg(index).arg(QString::fromLatin1(digest), suffix);
	return inside_folder(path, folder) ? path : QString();
}

void VTOLaunchWizardView::initBannerArea()
{
	m_dotGroup = new QButtonGroup(this);
	auto *scroll = new QScrollArea(this);
	scroll->setObjectName(QStringLiteral("bannerScrollArea"));
	scroll->setWidgetResizable(true);
	scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	ui->stackedWidget->addWidget(scroll);
	auto *contents = new QWidget();
	contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	contents->setContentsMargins(0, 0, 0, 0);
	auto *layout = new QHBoxLayout(contents);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	scroll->setWidget(contents);

	auto *overlayLayout = new QHBoxLayout(scroll);
	overlayLayout->setContentsMargins(0, 0, 0, 0);
	auto *overlay = new QLabel(scroll);
	overlay->setObjectName(QStringLiteral("overlay"));
	overlay->setScaledContents(true);
	overlay->setMouseTracking(true);
	overlay->installEventFilter(this);
	// The overlay covers the whole strip, so without this it would take the clicks meant for the
	// banner labels beneath it.
	overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
	overlayLayout->addWidget(overlay);

	m_bannerScroll = scroll;
	m_bannerLayout = layout;

	connect(this, &VTOLaunchWizardView::bannerJsonDownloaded, this, &VTOLaunchWizardView::loadBannerSources,
		Qt::QueuedConnection);
	connect(this, &VTOLaunchWizardView::bannerImageLoadFinished, this, &VTOLaunchWizardView::finishedDownloadBanner,
		Qt::QueuedConnection);
	connect(ui->leftButton, &QPushButton::clicked, this, &VTOLaunchWizardView::changeBannerView);
	connect(ui->rightButton, &QPushButton::clicked, this, &VTOLaunchWizardView::changeBannerView);
}

// ---- the update passes ------------------------------------------------------------------

void VTOLaunchWizardView::startUpdateBanner()
{
	// Every call counts, whether it comes from the timer, a failure or the network. From a count
	// of 3 on, the pass ends here.
	if (++m_updateAttempts >= 3)
		return;
	// The connections are made together with the timer, and so only once. Made on each pass they
	// would add up, and one signal would start several passes.
	if (!m_updateTimer) {
		m_updateTimer = std::make_shared<QTimer>(this);
		m_updateTimer->setInterval(wizard_scaled_ms(10000));
		connect(m_updateTimer.get(), &QTimer::timeout, this, &VTOLaunchWizardView::startUpdateBanner,
			Qt::QueuedConnection);
		connect(this, &VTOLaunchWizardView::loadBannerFailed, this, &VTOLaunchWizardView::startUpdateBanner,
			Qt::QueuedConnection);
		connect(
			vto::NetworkState::instance(), &vto::NetworkState::stateChanged, this,
			[this](bool) {
				if (vto::NetworkState::instance()->isAvailable())
					startUpdateBanner();
			},
			Qt::QueuedConnection);
	}
	if (m_allLoaded) {
		m_updateTimer->stop();
		return;
	}
	if (m_requesting) {
		// A request whose answer never comes would block all later passes. After ten passes that
		// found one outstanding it is given up, and the next pass may ask again.
		if (++g_outstanding_passes >= 10) {
			g_outstanding_passes = 0;
			m_requesting = false;
		}
		return;
	}
	// Set before the request goes out, so that an answer arriving at once can clear it again.
	m_requesting = true;
	getBannerJson();
	m_updateTimer->start();
}

void VTOLaunchWizardView::getBannerJson()
{
	const QString target = bannerCacheFolder() + QStringLiteral("/banner.json");
	// The answer can arrive after the window is gone. The id is taken now, while the window surely
	// exists, to be checked before any member is touched.
	const quint64 selfId = vto_get_qobject_id(this);
	VTOLaunchBannerService::requestList(this, [this, selfId, target](bool ok, const QByteArray &body) {
		if (ok)
			log_info(false, k_module, __FILE__, __LINE__, " request new banner json OK");
		else
			log_error(false, k_module, __FILE__, __LINE__, " request new banner json falied");
		bool usable = false;
		if (ok && !body.isEmpty()) {
			QDir().mkpath(QFileInfo(target).absolutePath());
			usable = vto_write_data(target, body);
		} else {
			// Without a fresh answer, the list saved by an earlier request is used if there is
			// one.
			usable = QFileInfo(target).isFile();
		}
		QCoreApplication *app = QCoreApplication::instance();
		const quint64 appId = vto_get_qobject_id(app);
		// Moves the rest over to the application object; the path is set and the signal sent only
		// if both objects still exist by then.
		vto_async_invoke(app, [this, selfId, app, appId, usable, target] {
			if (!vto_check_qobject_id(app, appId) || !vto_check_qobject_id(this, selfId))
				return;
			if (usable)
				m_bannerJsonPath = target;
			// Sent without a usable file too: loadBannerSources then finds no images, clears
			// m_requesting and reports the failure, which makes another pass possible.
			emit bannerJsonDownloaded();
		});
	});
}

void VTOLaunchWizardView::loadBannerSources()
{
	if (m_loading)
		return;
	m_loading = true;
	m_bannerImages.clear();
	m_bannerLinks.clear();
	std::list<vto::rsm::UrlAndHowSave> downloads;
	// Runs on every way out of this method. The maps were cleared above, so an early return leaves
	// no images, ends the request and emits loadBannerFailed. Once downloads have started,
	// m_requesting stays true and finishedDownloadBanner ends the request instead.
	const auto finish = qScopeGuard([this] {
		m_loading = false;
		if (m_bannerImages.isEmpty()) {
			m_requesting = false;
			log_info(false, k_module, __FILE__, __LINE__, "empty for json loaded");
		}
		if (!m_requesting && !m_allLoaded)
			emit loadBannerFailed();
	});

	if (m_bannerJsonPath.isEmpty() || !QFileInfo(m_bannerJsonPath).isFile()) {
		log_warn(false, k_module, __FILE__, __LINE__, "bannar json not exists!");
		return;
	}
	const QByteArray data = vto_read_data(m_bannerJsonPath);
	if (data.isEmpty())
		return;
	const QList<VTOLaunchBanner> banners =
		parseLaunchBannerList(data, vto_get_current_country_short_str().toUpper());
	if (banners.isEmpty())
		return;

	int n = 0;
	for (const VTOLaunchBanner &banner : banners) {
		const QString &url = banner.imageUrl;
		// Counts skipped banners too, so the number in a file name is the banner's place in the
		// list, starting at 1.
		++n;
		const QString path = bannerFilePath(url, n);
		if (path.isEmpty())
			continue;
		m_bannerImages.insert(url, path);
		// Keyed by file path and not by position, so the links still match after refreshBannerView
		// shuffles the paths.
		m_bannerLinks.insert(path, banner.clickUrl);
		vto::rsm::UrlAndHowSave entry;
		entry.keyPrefix = url;
		entry.url = QUrl(url);
		entry.savePath = path;
		downloads.push_back(entry);
	}
	if (m_bannerImages.isEmpty())
		return;
	// The downloads can outlast the window; the pointer is null by then and the result is dropped.
	QPointer<VTOLaunchWizardView> self(this);
	vto::rsm::getDownloader()->downloadBatch(downloads, this, vto_get_qobject_id(this),
						 [self](const std::list<vto::rsm::DownloadResult> &results) {
							 if (self)
								 emit self->bannerImageLoadFinished(results);
						 });
}

void VTOLaunchWizardView::finishedDownloadBanner(const std::list<vto::rsm::DownloadResult> &results)
{
	int failures = 0;
	for (const vto::rsm::DownloadResult &result : results) {
		if (result.ok)
			continue;
		const QByteArray shown = vto::http::maskedUrlForLog(QUrl(result.url)).toUtf8();
		log_error(false, k_module, __FILE__, __LINE__, "downlaod banner failed,url is %s", shown.constData());
		for (auto it = m_bannerImages.begin(); it != m_bannerImages.end();) {
			// A failed image leaves the map so that refreshBannerView does not put it on the
			// strip. erase returns the next entry, which is why the loop steps on only in the
			// other branch.
			if (it.value() == result.filePath || it.key() == result.url)
				it = m_bannerImages.erase(it);
			else
				++it;
		}
		++failures;
	}
	// One failure is enough to keep this false, and a later pass may then request the list again.
	// When it is true, the next pass that gets that far stops the timer.
	m_allLoaded = failures == 0;
	m_requesting = false;
	// The labels and dots have to be in place before the first of them can be made current.
	refreshBannerView();
	setCurrentBannerIndex(0, false);
	if (m_bannerScroll)
		m_bannerScroll->horizontalScrollBar()->setValue(0);
}

// ---- the strip ------------------------------------------------------------------------------

void VTOLaunchWizardView::refreshBannerView()
{
	QStringList paths = m_bannerImages.values();
	// With no image left, the strip shows the built-in picture, while m_bannerImages stays empty
	// and so keeps the arrows off.
	if (paths.isEmpty())
		paths << k_default_banner;
	std::mt19937 generator(static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch()));
	std::shuffle(paths.begin(), paths.end(), generator);
	setBannerImages(paths);
	delayCheckButtonsState();
}

void VTOLaunchWizardView::setBannerImages(const QStringList &paths)
{
	// Labels already on the strip are reused. Going from 3 banners to 5 repaints three and adds
	// two; going from 5 to 3 repaints three and removes the last two.
	int kept = m_bannerLayout ? m_bannerLayout->count() : 0;
	for (int i = 0; i < paths.size(); ++i) {
		if (kept > 0) {
			setBannerImage(i, paths.at(i));
			--kept;
		} else {
			addBanner(paths.at(i));
		}
	}
	// A banner that is gone (its image failed) must not stay on the strip.
	while (m_bannerLayout && m_bannerLayout->count() > paths.size()) {
		// takeAt hands the item over to the caller, and deleting a layout item does not delete its
		// widget, so both are deleted here.
		QLayoutItem *item = m_bannerLayout->takeAt(m_bannerLayout->count() - 1);
		delete item->widget();
		delete item;
		QAbstractButton *dot = m_dotGroup->button(int(m_dotGroup->buttons().size()) - 1);
		if (dot) {
			m_dotGroup->removeButton(dot);
			delete dot;
		}
	}
}

void VTOLaunchWizardView::addBanner(const QString &path)
{
	if (!m_bannerLayout)
		return;
	auto *label = new QLabel(m_bannerLayout->parentWidget());
	label->setObjectName(QStringLiteral("bannerContentLabel"));
	label->setScaledContents(true);
	label->setAlignment(Qt::AlignCenter);
	label->setWordWrap(true);
	label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
	label->setOpenExternalLinks(false);
	label->setMouseTracking(true);
	label->installEventFilter(this);
	m_bannerLayout->addWidget(label);

	auto *dot = new QPushButton(ui->bannerPointFrame);
	dot->setObjectName(QStringLiteral("wizardBannerPointer"));
	// The id is the number of dots so far, which gives 0, 1, 2 and so on. setBannerImages relies
	// on this when it looks up the last dot by count minus one.
	m_dotGroup->addButton(dot, int(m_dotGroup->buttons().size()));
	ui->banerPointLayout->addWidget(dot, 0, Qt::AlignCenter);
	setBannerImage(m_bannerLayout->count() - 1, path);
}

void VTOLaunchWizardView::setBannerImage(int index, const QString &path)
{
	QLayoutItem *item = m_bannerLayout ? m_bannerLayout->itemAt(index) : nullptr;
	auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
	if (!label)
		return;
	label->setPixmap(QPixmap(path));
	// scrollBanner moves labels around in the layout, so currentBannerItem finds them by this
	// number and not by their place.
	label->setProperty("index", index);
	const QString link = m_bannerLinks.value(path);
	if (!link.isEmpty()) {
		label->setCursor(Qt::PointingHandCursor);
		label->setProperty("url", link);
	} else {
		label->unsetCursor();
		// The label may have shown a banner with a link before, so the old address has to be
		// cleared.
		label->setProperty("url", QVariant());
	}
}

int VTOLaunchWizardView::currentBannerIndex() const
{
	// The enabled dot marks the current banner. New dots are all enabled, so the first one counts
	// until setCurrentBannerIndex has run.
	for (QAbstractButton *dot : m_dotGroup->buttons())
		if (dot->isEnabled())
			return m_dotGroup->id(dot);
	return m_bannerImages.isEmpty() ? -1 : 0;
}

QWidget *VTOLaunchWizardView::currentBannerItem() const
{
	const int current = currentBannerIndex();
	log_debug(false, k_module, __FILE__, __LINE__, " current index %d", current);
	for (int i = 0; m_bannerLayout && i < m_bannerLayout->count(); ++i) {
		QWidget *widget = m_bannerLayout->itemAt(i)->widget();
		if (widget && widget->property("index").toInt() == current)
			return widget;
	}
	return nullptr;
}

void VTOLaunchWizardView::setCurrentBannerIndex(int index, bool noScroll)
{
	QWidget *item = currentBannerItem();
	if (!item)
		return;
	if (item && !noScroll && m_bannerScroll)
		m_bannerScroll->ensureWidgetVisible(item, 50, 50);
	// Leaves just the dot with this id enabled, which is the state currentBannerIndex reads back.
	for (QAbstractButton *dot : m_dotGroup->buttons())
		dot->setEnabled(m_dotGroup->id(dot) == index);
}

void VTOLaunchWizardView::changeBannerView()
{
	const QObject *arrow = sender();
	if (!arrow)
		return;
	stepBanner(arrow->objectName() == QLatin1String("leftButton"));
}

void VTOLaunchWizardView::wheelChangeBannerView(bool bPre)
{
	stepBanner(bPre);
}

void VTOLaunchWizardView::stepBanner(bool previous)
{
	const int count = m_bannerLayout ? m_bannerLayout->count() : 0;
	if (count == 0)
		return;
	// Wraps at both ends: with 4 banners, the step after 3 goes to 0 and the step before 0 goes to
	// 3.
	int next = currentBannerIndex() + (previous ? -1 : 1);
	if (next < 0)
		next = count - 1;
	else if (next >= count)
		next = 0;
	// Must come before the index changes, since it measures the banner being left. Passing true
	// afterwards keeps setCurrentBannerIndex from moving the bar during the animation.
	scrollBanner(previous);
	setCurrentBannerIndex(next, true);
}

void VTOLaunchWizardView::scrollBanner(bool previous)
{
	QWidget *item = currentBannerItem();
	if (!item || !m_bannerScroll || !m_bannerLayout)
		return;
	// A forward slide ends one banner to the right, with the one just left still first in the
	// layout. It goes to the end now, so the banner on view is first again: A B C showing B
	// becomes B C A.
	if (m_rotated && m_bannerLayout->count() > 0) {
		QLayoutItem *first = m_bannerLayout->takeAt(0);
		m_bannerLayout->addItem(first);
	}
	const int width = item->geometry().width();
	QScrollBar *bar = m_bannerScroll->horizontalScrollBar();
	auto *animation = new QPropertyAnimation(bar, "value", bar);
	animation->setDuration(500);
	if (previous) {
		// Going back from A in A B C, the last banner moves to the front, giving C A B. The bar
		// starts one width in, where A now is, and slides to 0, where C is.
		bar->setValue(width);
		QLayoutItem *last = m_bannerLayout->takeAt(m_bannerLayout->count() - 1);
		m_bannerLayout->insertItem(0, last);
		animation->setStartValue(width);
		animation->setEndValue(0);
		m_rotated = false;
	} else {
		bar->setValue(0);
		animation->setStartValue(0);
		animation->setEndValue(width);
		// The layout is left as it is until the next step, because moving the first banner now
		// would shift the strip under the running animation.
		m_rotated = true;
	}
	animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- the arrows -----------------------------------------------------------------------------

void VTOLaunchWizardView::delayCheckButtonsState()
{
	if (!m_arrowTimer) {
		m_arrowTimer = std::make_shared<QTimer>(this);
		m_arrowTimer->setInterval(wizard_scaled_ms(200));
		connect(m_arrowTimer.get(), &QTimer::timeout, this, &VTOLaunchWizardView::checkBannerButtonsState,
			Qt::QueuedConnection);
	}
	// Started before the first check, because that check stops the timer again when the arrows
	// should be off.
	m_arrowTimer->start();
	checkBannerButtonsState();
}

void VTOLaunchWizardView::checkBannerButtonsState()
{
	// Counts the downloaded banners and not the labels, so the built-in picture gives 0. Arrows
	// need at least two banners.
	const qsizetype count = m_bannerImages.size();
	ui->leftButton->setEnabled(count > 1);
	ui->rightButton->setEnabled(count > 1);
	// The pointer is compared by position on each tick, so leaving the frame is noticed within one
	// interval without any leave event.
	const bool over = ui->bannerFrame->isVisible() &&
			  ui->bannerFrame->contentsRect().contains(ui->bannerFrame->mapFromGlobal(QCursor::pos()));
	updateGuideButtonState(count > 1 && over);
	if (m_bannerScroll)
		m_bannerScroll->setProperty("showHandCursor", count > 0);
}

void VTOLaunchWizardView::updateGuideButtonState(bool on)
{
	vto_flush_style(ui->leftButton, "isOn", on);
	vto_flush_style(ui->rightButton, "isOn", on);
	// Ticks are needed only while the arrows are lit, to see the pointer leave.
	// delayCheckButtonsState starts them again.
	if (!on && m_arrowTimer)
		m_arrowTimer->stop();
}

void VTOLaunchWizardView::onBannerClicked(QObject *object)
{
	auto *label = qobject_cast<QLabel *>(object);
	if (!label)
		return;
	const QString url = label->property("url").toString();
	// A banner without a link has no address set on its label, so a click on it ends here.
	if (url.isEmpty())
		return;
	log_debug(false, k_module, __FILE__, __LINE__, " index clicked %d", label->property("index").toInt());
	// Only web pages open: a link from the list never starts a program.
	vto::openWebPage(QUrl(url));
}
