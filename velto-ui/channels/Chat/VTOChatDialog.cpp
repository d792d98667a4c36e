/*
 * Keeps a list of chat tabs and shows the page of one of them at a time in a stacked widget.
 * refreshUI() drives it: it sets addresses and button visibility from the selected channels, lets
 * updateSelection() pick a tab, then drops the pages of hidden tabs. changedSelectIndex() does the
 * switch and has createPage() make a browser on first need; later address changes go through
 * setTabUrl(). The buttons' visibility is shared state that other methods count, so it is settled
 * first. Platform and live signals lead back to these methods.
 */
#include "VTOChatDialog.h"

#include "ChatSourceButton.h"

#include "VTOChatFontZoomFrame.h"
#include "VTOChatHelper.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"
#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/service-cookies.hpp"
#include "panel-cookies.hpp"

#include <host-api/source-names.h>
#include <libwebview/browser-panel.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTODock.h>
#include <libwidgetkit/VTOHideWatcher.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOUiApp.h>
#include <libwidgetkit/VTOViews.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <functional>

using namespace channel_data;

namespace {

const char k_module[] = "VTOChat";
// createPage() opens the combined page on this jar and onLiveStarted() passes it to
// share_service_cookies(), so both must use the same name.
const QString k_all_chat_jar = QStringLiteral("ALL CHAT PAGE");
const QString k_chat_source = QStringLiteral("velto_chatv2_source");

bool exiting()
{
	return vto_is_main_window_closing();
}

QString json_text(const QJsonObject &object)
{
	return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// Needs no dialog, so it can serve as the plain callback of both source buttons; without a
// VTOBasic instance it does nothing.
void add_chat_source()
{
	if (VTOBasic *main = VTOBasic::instance())
		main->AddSource(k_chat_source.toUtf8().constData());
}

// Null for the placeholder, which is a plain QWidget, and for a tab without a page, so callers
// test the result before using it.
QCefWidget *browser_of(QWidget *page)
{
	return qobject_cast<QCefWidget *>(page);
}

} // namespace

VTOChatDialog::VTOChatDialog(QWidget *parent) : QWidget(parent)
{
	// buildForm() comes first: the loop puts its buttons into scrollArea and tabLayout, and
	// buildPlaceholder() adds the font button to titleLayout.
	buildForm();
	VTOChatHelper *helper = VTOChatHelper::instance();
	for (int i = 0; i < ChatTabCount; ++i) {
		ChatTab tab;
		// The placeholder is made at once; the other tabs start without a page, and
		// changedSelectIndex() makes one when a tab that can have it is selected.
		if (i == ChatRtmp)
			tab.page = buildPlaceholder();
		auto *button = new QPushButton(scrollArea->widget());
		button->setObjectName(helper->getTabName(i, true) + QStringLiteral("btn"));
		button->hide();
		connect(button, &QPushButton::clicked, this, [this, i] {
			const QByteArray step = QStringLiteral("VTOChat Dialog Tab Click To Index %1")
							.arg(VTOChatHelper::instance()->getTabName(i))
							.toUtf8();
			vto_ui_step(false, k_module, step.constData(), "Click", __FILE__, __LINE__);
			changedSelectIndex(i, true);
		});
		tabLayout->addWidget(button);
		tab.button = button;
		// An empty record gives the address for a tab without a channel; refreshTabUrl() replaces
		// it, for the tabs it handles, once a selected channel maps there.
		tab.url = helper->getChatUrl(i, {});
		if (i == ChatRtmp || i == ChatOther)
			button->setText(helper->getTabName(i));
		tabs.push_back(tab);
	}
	// Takes the room the buttons leave; postElideTitleText() reads its width to learn how far the
	// source button's text may grow.
	tabSpacer = new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
	tabLayout->addItem(tabSpacer);
	// ChatOther's button is never shown, so the first updateSelection() has to choose another tab
	// and changedSelectIndex() sees a real switch instead of returning early.
	selectedIndex = ChatOther;

	// Queued, so the first selection and the browser page it may create wait until construction is
	// over and the event loop runs.
	QMetaObject::invokeMethod(this, &VTOChatDialog::refreshUI, Qt::QueuedConnection);

	VTOPlatformApi *api = VTOPlatformApi::instance();
	// Queued, because refreshUI() may delete browser pages and should not do so while the emitter
	// is still inside its signal.
	connect(api, &VTOPlatformApi::channelRemoved, this, &VTOChatDialog::refreshUI, Qt::QueuedConnection);
	connect(api, &VTOPlatformApi::platformActiveDone, this, &VTOChatDialog::refreshUI, Qt::QueuedConnection);
	connect(
		VTOChannelDataAPI::instance(), &VTOChannelDataAPI::sigOperationChannelDone, this,
		[this] {
			if (exiting())
				return;
			// The refresh comes first so that rebuildTabStyleSheets() works on the new visibility:
			// shown tabs get a sheet at once, hidden ones when they are next shown.
			refreshUI();
			rebuildTabStyleSheets();
		},
		Qt::QueuedConnection);
	connect(api, &VTOPlatformApi::liveStarted, this, &VTOChatDialog::onLiveStarted, Qt::QueuedConnection);
	connect(
		api, &VTOPlatformApi::liveEnded, this, [this](bool, bool) { onLiveEnded(); }, Qt::QueuedConnection);
	connect(VTOSyncServerManager::instance(), &VTOSyncServerManager::libraryNeedUpdate, this,
		&VTOChatDialog::onLibraryUpdated);
	helper->sendScale(helper->currentScale());
}

VTOChatDialog::~VTOChatDialog()
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOChatDialog::~VTOChatDialog");
	// A page that was once in the stack stays its child even after removeWidget(), so it is
	// destroyed with the stack; its browser is shut down here, while the widget still exists.
	for (ChatTab &tab : tabs) {
		if (QCefWidget *browser = browser_of(tab.page))
			browser->shutDown();
		// A page never shown has no parent to take it along.
		if (tab.page && !tab.page->parent())
			delete tab.page.data();
	}
	tabs.clear();
}

void VTOChatDialog::buildForm()
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOChatDialog"));
	resize(545, 752);
	setWindowTitle(QCoreApplication::translate("", "chat.title"));
	verticalLayout = new QVBoxLayout(this);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);

	titleWidget = new QWidget(this);
	titleWidget->setObjectName(QStringLiteral("titleWidget"));
	titleWidget->setCursor(Qt::ArrowCursor);
	titleWidget->hide();
	auto *titleColumn = new QVBoxLayout(titleWidget);
	titleColumn->setObjectName(QStringLiteral("verticalLayout_3"));
	titleColumn->setSpacing(0);
	titleColumn->setContentsMargins(0, 0, 0, 0);
	titleLayout = new QHBoxLayout();
	titleLayout->setObjectName(QStringLiteral("horizontalLayoutTitleWidget"));
	titleLayout->setSpacing(6);
	const QMargins margins = titleLayout->contentsMargins();
	titleLayout->setContentsMargins(margins.left(), margins.top(), 10, margins.bottom());
	titleColumn->addLayout(titleLayout);
	auto *line = new QFrame(titleWidget);
	line->setObjectName(QStringLiteral("lineView"));
	line->setFixedHeight(1);
	titleColumn->addWidget(line);

	scrollArea = new QScrollArea(titleWidget);
	scrollArea->setObjectName(QStringLiteral("scrollArea"));
	scrollArea->setWidgetResizable(true);
	// Not drawn but still in use: wheelEvent() sets this bar's value to move the tab row sideways.
	scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	scrollArea->verticalScrollBar()->setEnabled(false);
	scrollArea->setCursor(Qt::ArrowCursor);
	auto *contents = new QWidget();
	contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	contents->setGeometry(0, 0, 532, 69);
	tabLayout = new QHBoxLayout(contents);
	tabLayout->setObjectName(QStringLiteral("horizontalLayout"));
	tabLayout->setSpacing(10);
	tabLayout->setContentsMargins(0, 0, 0, 0);
	scrollArea->setWidget(contents);
	titleLayout->addWidget(scrollArea);

	verticalLayout->addWidget(titleWidget);
	stackedWidget = new QStackedWidget(this);
	stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
	verticalLayout->addWidget(stackedWidget, 1);

	vto_add_css(this, {QStringLiteral("VTOChatDialog")});

	titleSourceContainer = new QWidget(titleWidget);
	auto *sourceLayout = new QHBoxLayout(titleSourceContainer);
	sourceLayout->setContentsMargins(0, 0, 0, 0);
	sourceLayout->setSpacing(0);
	titleChatSourceButton = createChatSourceButton(QCoreApplication::translate("", "Chat.SourceButton.OnePlatform"),
						       titleSourceContainer);
	sourceLayout->addWidget(titleChatSourceButton);
	titleLayout->addWidget(titleSourceContainer);
}

QWidget *VTOChatDialog::buildPlaceholder()
{
	// Has no parent until changedSelectIndex() puts it into the stack; the destructor deletes it
	// if that never happens.
	auto *page = new QWidget();
	page->setObjectName(QStringLiteral("rtmpWidget"));
	page->setCursor(Qt::ArrowCursor);
	auto *layout = new QVBoxLayout(page);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
	auto *image = new QLabel(page);
	image->setObjectName(QStringLiteral("chatPlaceImageLabel"));
	layout->addWidget(image, 0, Qt::AlignHCenter);
	placeholderText = new QLabel(page);
	placeholderText->setObjectName(QStringLiteral("rtmpPlaceTextLabel"));
	placeholderText->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
	placeholderText->setWordWrap(true);
	layout->addWidget(placeholderText);
	placeholderSourceButton =
		createChatSourceButton(QCoreApplication::translate("", "Chat.SourceButton.NoPlatform"), page);
	layout->addWidget(placeholderSourceButton, 0, Qt::AlignHCenter);
	layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

	// Belongs to the title bar, not to this page. It is made after buildForm() has added the
	// source container, so it sits at the right end of the row.
	fontChangeBtn = new QPushButton(titleWidget);
	fontChangeBtn->setObjectName(QStringLiteral("fontChangeBtn"));
	fontChangeBtn->setMouseTracking(true);
	fontChangeBtn->setProperty("isKR", vto_get_current_language_short_str() == QLatin1String("ko"));
	titleLayout->addWidget(fontChangeBtn);
	connect(fontChangeBtn, &QPushButton::clicked, this, &VTOChatDialog::fontZoomButtonClicked);
	fontChangeBtn->installEventFilter(this);
	setPlaceholderText();
	return page;
}

ChatSourceButton *VTOChatDialog::createChatSourceButton(const QString &text, QWidget *parent)
{
	return new ChatSourceButton(text, add_chat_source, parent);
}

// An index out of range gives null, as does a tab whose button is gone. The range test stands
// before the lookup, so -1 or tabs.size() never reaches the list; the three getters below work the
// same way.
QPushButton *VTOChatDialog::tabButton(int index) const
{
	return index >= 0 && index < int(tabs.size()) ? tabs[index].button.data() : nullptr;
}

QWidget *VTOChatDialog::tabPage(int index) const
{
	return index >= 0 && index < int(tabs.size()) ? tabs[index].page.data() : nullptr;
}

std::string VTOChatDialog::tabUrl(int index) const
{
	return index >= 0 && index < int(tabs.size()) ? tabs[index].url : std::string();
}

bool VTOChatDialog::isTabLoaded(int index) const
{
	return index >= 0 && index < int(tabs.size()) && tabs[index].loaded;
}

// Counts by isHidden(), which tells whether the button itself was hidden. isVisible() would also
// be false while the title bar or the whole dialog is hidden, giving 0 for tabs that are merely
// off screen.
int VTOChatDialog::visibleTabCount() const
{
	int count = 0;
	for (const ChatTab &tab : tabs)
		count += tab.button && !tab.button->isHidden() ? 1 : 0;
	return count;
}

void VTOChatDialog::refreshUI()
{
	if (exiting() || tabs.empty()) {
		log_info(false, k_module, __FILE__, __LINE__, "refreshUI stoped, because mainview is closing");
		return;
	}
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// refreshUI() runs again and again over the same channels. The unique flag refuses a second
	// identical connection, without which one signal would call its slot several times. It works
	// with member function slots, not with lambdas.
	const auto unique = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
	// Every channel of the two services: the one live may be any of them.
	for (VTOPlatformBase *platform : api->getExistedPlatformsByType(3))
		if (auto *facebook = qobject_cast<VTOPlatformFacebook *>(platform))
			connect(facebook, &VTOPlatformFacebook::privateChatChanged, this,
				&VTOChatDialog::facebookPrivateChatChanged, unique);
	for (VTOPlatformBase *platform : api->getExistedPlatformsByType(2)) {
		if (auto *youtube = qobject_cast<VTOPlatformYoutube *>(platform)) {
			connect(youtube, &VTOPlatformYoutube::selectIDChanged, this, &VTOChatDialog::refreshUI, unique);
			connect(youtube, &VTOPlatformYoutube::privateChangedToOther, this,
				&VTOChatDialog::youtubePrivateChange, unique);
		}
	}
	setPlaceholderText();
	// During a live the tabs stay as they are, so a channel change does not take away a chat in
	// use; onLiveEnded() calls refreshUI() again to catch up. The first refresh goes through
	// regardless, since no tab has been selected yet.
	if (!firstRefresh && api->getLiveStatus() == VTOPlatformApi::Living)
		return;
	firstRefresh = false;
	// The order matters: updateSelection() looks for a visible button, and the title margin
	// depends on how many are visible.
	updateTabButtons();
	updateSelection();
	updateTitleMargin();
	postElideTitleText();
	// Comes last, because updateSelection() may just have moved the view off a tab whose button is
	// now hidden. Going from two channels to one, for instance, hides ChatAll, moves on to a
	// visible tab if ChatAll was selected, and deletes the loaded ChatAll page here.
	for (int i = 0; i < int(tabs.size()); ++i)
		if (tabs[i].loaded && tabs[i].button && tabs[i].button->isHidden())
			channelRemoveToDeleteCef(i);
}

void VTOChatDialog::updateTabButtons()
{
	// Starting with all buttons hidden means a tab whose channel was deselected needs no tracking.
	// ChatAll is hidden here too and gets its state back from updateSelection().
	for (ChatTab &tab : tabs)
		if (tab.button)
			tab.button->hide();
	VTOChatHelper *helper = VTOChatHelper::instance();
	for (const QVariantMap &record : VTOChannelDataAPI::instance()->getCurrentSelectedChannels(NoType)) {
		if (record.isEmpty())
			continue;
		const int index = helper->getChatIndex(record);
		// Channels that map to ChatRtmp or ChatOther get no button; updateSelection() leaves them
		// out of its count in the same way.
		if (index == ChatRtmp || index == ChatOther)
			continue;
		refreshTabUrl(index, record, false);
		// A record without a status reads as -1 and its tab is not shown, though its address was
		// already refreshed above. The sheet is set before show(), so the button does not appear
		// unstyled.
		if (record.value(g_channelUserStatus, -1).toInt() == 1 && tabs[index].button) {
			styleTab(index);
			tabs[index].button->show();
		}
	}
}

// Picks the tab by the number of counted channels. None: the placeholder, with the title bar
// hidden. Two or more while ChatAll is not loaded: ChatAll. Otherwise the current tab stays if its
// button is visible, else the first visible one is taken, else ChatAll. So two channels first open
// ChatAll, but a user who then moves to another visible tab stays there when a third channel is
// added.
void VTOChatDialog::updateSelection()
{
	VTOChatHelper *helper = VTOChatHelper::instance();
	int count = 0;
	bool kmova = false;
	for (const QVariantMap &record : VTOChannelDataAPI::instance()->getCurrentSelectedChannels(NoType)) {
		const int index = helper->getChatIndex(record);
		if (index == ChatRtmp || index == ChatOther)
			continue;
		++count;
		kmova = kmova || index == ChatKMova;
	}
	// The title's source button is for exactly one counted channel, and not for ChatKMova. With no
	// channel the whole title bar is hidden and the placeholder offers its own button.
	titleSourceContainer->setVisible(count == 1 && !kmova);
	if (count >= 2)
		styleTab(ChatAll);
	tabs[ChatAll].button->setVisible(count >= 2);
	int target = selectedIndex;
	if (count == 0) {
		target = ChatRtmp;
	} else if (count >= 2 && !tabs[ChatAll].loaded) {
		target = ChatAll;
	} else if (target < 0 || target >= int(tabs.size()) || !tabs[target].button ||
		   tabs[target].button->isHidden()) {
		target = ChatAll;
		for (int i = 0; i < int(tabs.size()); ++i)
			if (tabs[i].button && !tabs[i].button->isHidden()) {
				target = i;
				break;
			}
	}
	changedSelectIndex(target, false);
	titleWidget->setHidden(count == 0);
}

// A tab's sheet holds ten images, each read again whenever the button is
// polished: a hidden tab gets its sheet only once it is shown.
void VTOChatDialog::styleTab(int index)
{
	// The styled flag makes this cheap to call on each refresh: the sheet is set once, and later
	// calls return here until rebuildTabStyleSheets() clears the flag.
	if (index == ChatRtmp || index == ChatOther || !tabs[index].button || tabs[index].styled)
		return;
	VTOChatHelper *helper = VTOChatHelper::instance();
	QPushButton *button = tabs[index].button;
	button->setStyleSheet(helper->getTabStyleSheet(button->objectName(), helper->getTabName(index, true),
						       helper->getTabName(index)));
	tabs[index].styled = true;
}

void VTOChatDialog::rebuildTabStyleSheets()
{
	VTOChatHelper *helper = VTOChatHelper::instance();
	for (int i = 0; i < int(tabs.size()); ++i) {
		if (i == ChatRtmp || i == ChatOther || !tabs[i].button)
			continue;
		QPushButton *button = tabs[i].button;
		// styleTab() passes the button's object name on to the helper that builds the sheet, so
		// the name is renewed before the sheet is.
		button->setObjectName(helper->getTabName(i, true) + QStringLiteral("btn"));
		tabs[i].styled = false;
		if (!button->isHidden())
			styleTab(i);
	}
}

void VTOChatDialog::updateTitleMargin()
{
	const QMargins margins = titleLayout->contentsMargins();
	// Changes the left margin only: 10 with one tab or none, 5 from two tabs on. The others are
	// carried over, among them the right margin of 10 from buildForm().
	titleLayout->setContentsMargins(visibleTabCount() < 2 ? 10 : 5, margins.top(), margins.right(),
					margins.bottom());
}

void VTOChatDialog::postElideTitleText()
{
	// The measuring is queued so that widths are read after the current resize or refresh has
	// finished, not in the middle of it. The pointer and exiting() are tested when the call runs,
	// as things may have changed by then.
	QPointer<VTOChatDialog> self(this);
	QMetaObject::invokeMethod(
		this,
		[self] {
			if (!self || exiting() || !self->titleChatSourceButton)
				return;
			QLabel *label = self->titleChatSourceButton->textLabel();
			const int spacer = self->tabSpacer ? self->tabSpacer->geometry().width() : 0;
			// The text may fill its own label and the spacer's free room, less 10 from each and
			// never below 0. A label of 100 and a spacer of 50 give 100 + 40 - 10 = 130; with a
			// spacer of 6 the result is 100 + 0 - 10 = 90.
			const int width = std::max(label->width() + std::max(spacer - 10, 0) - 10, 0);
			// Eliding starts from the full text, not from what the label shows now, so a shortened
			// text grows back once there is room.
			QString text = label->fontMetrics().elidedText(self->titleChatSourceButton->text(),
								       Qt::ElideRight, width);
			// When no letter fits, elidedText() returns a lone ellipsis, and the label is left
			// empty instead.
			if (text == QStringLiteral("\u2026"))
				text.clear();
			label->setText(text);
		},
		Qt::QueuedConnection);
}

void VTOChatDialog::changedSelectIndex(int index, bool isClicked)
{
	if (index < 0 || index >= int(tabs.size()))
		return;
	// A click on the current tab does nothing, but a refresh with the same index goes on, because
	// the number of visible tabs, and with it the buttons' look, may have changed.
	if (isClicked && index == selectedIndex)
		return;
	VTOChatHelper *helper = VTOChatHelper::instance();
	const int previous = selectedIndex;
	// Set before updateFontBtnStatus(), which reads selectedIndex to decide on the font button.
	selectedIndex = index;
	updateFontBtnStatus();
	if (tabs[index].loaded)
		helper->reportTabShown(index);

	const bool onlyOne = visibleTabCount() <= 1;
	for (int i = 0; i < int(tabs.size()); ++i) {
		QPushButton *button = tabs[i].button;
		if (!button)
			continue;
		// With one visible tab or none, each button gets onlyOne. With three visible and index 2
		// selected, button 2 gets select and the rest normal.
		const QString status = onlyOne      ? QStringLiteral("onlyOne")
				       : i == index ? QStringLiteral("select")
						    : QStringLiteral("normal");
		// Restyling runs the style sheet again: only a button whose look changes.
		if (button->property("status").toString() == status)
			continue;
		button->setProperty("status", status);
		// Setting a property does not by itself make Qt apply the style rules that test it; the
		// button has to be unpolished and polished again.
		button->style()->unpolish(button);
		button->style()->polish(button);
	}
	if (index == previous)
		return;
	const QByteArray name = helper->getTabName(index).toUtf8();
	log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog Tab Switch To Index %s", name.constData());
	// removeWidget() takes a page out of the stack without deleting it, and the page stays a child
	// of the stack, so it is hidden by hand. Its browser lives on and is shown again when the tab
	// is next selected.
	while (stackedWidget->count() > 0) {
		QWidget *page = stackedWidget->widget(0);
		stackedWidget->removeWidget(page);
		page->hide();
	}
	ChatTab &tab = tabs[index];
	if (!tab.page && VTOChatHelper::hasChatPage(index) && !tab.loaded) {
		// Set before the page exists and kept if createPage() fails, so a failed tab is not tried
		// again at each selection. channelRemoveToDeleteCef() clears the flag once the tab's
		// button is hidden, which allows a new try.
		tab.loaded = true;
		createPage(index);
	}
	if (tab.page) {
		stackedWidget->addWidget(tab.page);
		stackedWidget->setCurrentWidget(tab.page);
		tab.page->show();
	}
}

void VTOChatDialog::createPage(int index)
{
	VTOChatHelper *helper = VTOChatHelper::instance();
	if (!VTOChatHelper::hasChatPage(index))
		return;
	const QByteArray name = helper->getTabName(index).toUtf8();
	if (!browser_panel_ex) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "VTOChat Dialog %s create cef with new url, but failed, the cef is nullptr", name.constData());
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog %s create cef with new url", name.constData());
	ChatTab &tab = tabs[index];
	// The combined page has a jar of its own; each other page uses the one named after its
	// platform.
	const QString jar = index == ChatAll ? k_all_chat_jar : helper->getPlatformName(index);
	QCefCookieManager *cookies = VTOBasic::getBrowserPannelCookieMgr(jar);
	const QString url = QString::fromStdString(tab.url);
	// Only our own pages, from our own folders, talk to the studio: the
	// services' pages get neither the bridge nor the pages' events.
	const bool own = VTOChatHelper::isLocalChatPage(index) && VTOChatHelper::isOwnChatPageUrl(url);
	// Our own pages get their script at creation. Other pages start with an empty one, and the
	// YouTube page has its script run by loadEnded() instead.
	const std::string script = own ? helper->getStartupScript(index, url).toStdString() : std::string();
	QCefWidget *browser = browser_panel_ex->newBrowserWidgetEx(nullptr, std::string(), script, cookies, {}, false,
								   QColor(30, 30, 31, 255), std::string(), false);
	if (!browser) {
		log_warn(false, k_module, __FILE__, __LINE__, "VTOChat Dialog %s page could not be made",
			 name.constData());
		return;
	}
	if (own)
		vto_webview_register_page(browser, QStringLiteral("chat"), true);
	else
		browser->removeBridge();
	if (index == ChatAll || index == ChatCloudB2B) {
		connect(browser, &QCefWidget::msgRecevied, this,
			[this](const QString &type, const QJsonObject &message) {
				// Our pages send the menu's items and the browser's address as
				// members of the message object.
				if (type == QLatin1String("open_browser"))
					recvLocalChatWebMsg(type, message.value(QLatin1String("url")).toString());
				else if (type == QLatin1String("menu_show"))
					recvLocalChatWebMsg(
						type,
						QString::fromUtf8(
							QJsonDocument(message.value(QLatin1String("menu")).toArray())
								.toJson(QJsonDocument::Compact)));
			});
	} else if (index == ChatYouTube) {
		connect(browser, &QCefWidget::urlChanged, this, &VTOChatDialog::urlDidChanged);
		connect(browser, &QCefWidget::titleChanged, this, &VTOChatDialog::titleChanged);
		connect(browser, &QCefWidget::loadEnded, this, &VTOChatDialog::loadEnded);
	}
	// The page is stored, and its signals are connected, before loadUrl(), so nothing the first
	// load emits is missed and loadEnded() can already find the browser through tabs.
	tab.page = browser;
	if (!tab.url.empty())
		browser->loadUrl(tab.url);
}

// Without force an unchanged address is left alone, so a routine refresh does not reload a running
// chat. A tab without a browser only stores the address, and createPage() loads it later. Callers
// force when the same address has to be read again.
void VTOChatDialog::setTabUrl(int index, const std::string &url, bool force)
{
	if (index < 0 || index >= int(tabs.size()))
		return;
	ChatTab &tab = tabs[index];
	if (url == tab.url && !force)
		return;
	tab.url = url;
	QCefWidget *browser = browser_of(tab.page);
	if (!browser)
		return;
	browser->loadUrl(url);
	QPointer<QCefWidget> guard(browser);
	// The address is loaded a second time after a short delay. The browser is the timer's context
	// object, so the call is dropped if the page is deleted in between.
	QTimer::singleShot(vto::clock::interval(100), browser, [guard, url] {
		log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog setupNewUrl with singleShot");
		if (guard)
			guard->loadUrl(url);
	});
	const QByteArray name = VTOChatHelper::instance()->getTabName(index).toUtf8();
	log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog %s set new url", name.constData());
	log_info(true, k_module, __FILE__, __LINE__, "VTOChat Dialog %s set new url: %s", name.constData(),
		 url.c_str());
}

void VTOChatDialog::refreshTabUrl(int index, const QVariantMap &record, bool force)
{
	// The addresses of these tabs follow the channel's record. The other tabs keep what the
	// constructor, channelRemoveToDeleteCef() or onLibraryUpdated() gave them.
	switch (index) {
	case ChatAll:
	case ChatTwitch:
	case ChatYouTube:
	case ChatZibbo:
	case ChatCloudB2B:
		setTabUrl(index, VTOChatHelper::instance()->getChatUrl(index, record), force);
		break;
	default:
		break;
	}
}

void VTOChatDialog::refreshYouTubeUrl(bool force)
{
	const QVariantMap record = VTOChatHelper::instance()->findTabChannel(ChatYouTube);
	// An empty record means no channel belongs to the tab; its address then stays as it is.
	if (!record.isEmpty())
		refreshTabUrl(ChatYouTube, record, force);
}

// Puts a tab back to its state before it was first selected: the address for no channel, no page,
// and loaded false, so that selecting it again builds a new browser. The button and selectedIndex
// are not touched; that is up to the callers.
void VTOChatDialog::channelRemoveToDeleteCef(int index)
{
	// The placeholder is not a page of a service: it stays.
	if (index < 0 || index >= int(tabs.size()) || !VTOChatHelper::hasChatPage(index))
		return;
	ChatTab &tab = tabs[index];
	if (!tab.page) {
		// Without the page engine the tab was only tried: the next selection tries again.
		tab.loaded = false;
		return;
	}
	const QByteArray name = VTOChatHelper::instance()->getTabName(index).toUtf8();
	log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog channelRemoveToDeleteCef index:%s",
		 name.constData());
	tab.url = VTOChatHelper::instance()->getChatUrl(index, {});
	// The browser is shut down while its widget still exists, and the widget leaves the stack
	// before it is deleted.
	if (QCefWidget *browser = browser_of(tab.page))
		browser->shutDown();
	tab.loaded = false;
	stackedWidget->removeWidget(tab.page);
	delete tab.page.data();
	tab.page.clear();
}

void VTOChatDialog::releaseBrowsersOnQuit()
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOChat quit to release cef data");
	titleWidget->hide();
	for (int i = 0; i < int(tabs.size()); ++i)
		channelRemoveToDeleteCef(i);
	// Selected after the browsers are gone: the placeholder already has its page, so this switch
	// creates no new browser during the quit.
	changedSelectIndex(ChatRtmp, false);
	for (int i = 0; i < int(tabs.size()); ++i)
		if (i != selectedIndex && tabs[i].page)
			tabs[i].page->hide();
}

void VTOChatDialog::setPlaceholderText()
{
	if (placeholderText)
		placeholderText->setText(VTOChatHelper::instance()->getRtmpPlaceholderText());
}

void VTOChatDialog::updateFontBtnStatus()
{
	if (!fontChangeBtn)
		return;
	// A remote page that is the only visible tab hides the font button. In other cases the button
	// keeps its place and is merely disabled when the page is not a local one, so the title row
	// does not shift as the user changes tabs.
	const bool hide = visibleTabCount() == 1 && VTOChatHelper::isRemoteChatPage(selectedIndex);
	if (hide) {
		fontChangeBtn->hide();
	} else {
		fontChangeBtn->show();
		fontChangeBtn->setEnabled(VTOChatHelper::isLocalChatPage(selectedIndex));
	}
	// An open zoom popup is connected to this signal and closes when its button can no longer be
	// used.
	if (fontChangeBtn->isHidden() || !fontChangeBtn->isEnabled())
		emit fontBtnDisabled();
}

void VTOChatDialog::fontZoomButtonClicked()
{
	QPointer<VTOChatDialog> self(this);
	QTimer::singleShot(vto::clock::interval(200), this, [self] {
		log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog fontZoomButtonClicked singleShot");
		if (!self || !self->fontChangeBtn)
			return;
		// Each click makes a new popup, which deletes itself on closing. The window flags are set
		// before show(), since changing them on a visible widget would hide it.
		auto *popup = new VTOChatFontZoomFrame(self->fontChangeBtn, self->stackedWidget);
		popup->setAttribute(Qt::WA_DeleteOnClose);
		popup->setWindowFlags(Qt::Popup | Qt::NoDropShadowWindowHint);
		connect(self.data(), &VTOChatDialog::fontBtnDisabled, popup, &QWidget::close);
		popup->show();
	});
}

void VTOChatDialog::chatSourceButtonClicked()
{
	add_chat_source();
}

void VTOChatDialog::urlDidChanged(const QString &url)
{
	const VTOPlatformYoutube *youtube = VTOChatHelper::instance()->youtubeOfTab();
	const QString id = youtube ? youtube->getSelectID() : QString();
	// With the selected ID abc, an address that begins with watch?v=abc matches, also with more
	// parameters behind it. The browser has then moved away while tab.url still holds the chat
	// address, so the reload below must be forced to take effect.
	const QString watch = QStringLiteral("https://www.youtube.com/watch?v=") + id;
	if (!url.startsWith(watch))
		return;
	log_info(false, k_module, __FILE__, __LINE__, "chat youtube login succed, redirect to chat pop up url");
	refreshYouTubeUrl(true);
}

void VTOChatDialog::titleChanged(const QString &title)
{
	const VTOPlatformYoutube *youtube = VTOChatHelper::instance()->youtubeOfTab();
	if (!youtube || youtube->isPrivateStatus() || title != QLatin1String("Oops") || !youtubeReloadOnOops)
		return;
	// Cleared before the delayed reload, so a page that comes back with the same title is not
	// reloaded in a loop; youtubePrivateChange() sets it again.
	youtubeReloadOnOops = false;
	log_info(false, k_module, __FILE__, __LINE__,
		 "chat youtube will refreshed, because not private but title is oops");
	QPointer<VTOChatDialog> self(this);
	QTimer::singleShot(vto::clock::interval(1500), this, [self] {
		if (!self)
			return;
		log_info(false, k_module, __FILE__, __LINE__, "chat youtube will refreshed now");
		self->refreshYouTubeUrl(true);
	});
}

void VTOChatDialog::loadEnded()
{
	// Run after each load, because a new document keeps nothing of what a script did in the one
	// before.
	const QString script =
		VTOChatHelper::instance()->getStartupScript(ChatYouTube, QString::fromStdString(tabs[ChatYouTube].url));
	if (script.isEmpty())
		return;
	if (QCefWidget *browser = browser_of(tabs[ChatYouTube].page))
		browser->executeJavaScript(script.toStdString());
}

void VTOChatDialog::youtubePrivateChange()
{
	if (exiting())
		return;
	// Grants titleChanged() one more reload in case the page answers the change with an Oops
	// title. The refresh is forced since the address may be the same as before.
	youtubeReloadOnOops = true;
	log_info(false, "PlatformService", __FILE__, __LINE__, "youtube signal privateChangedToOther emited");
	refreshYouTubeUrl(true);
}

void VTOChatDialog::recvLocalChatWebMsg(const QString &type, const QString &msg)
{
	if (type == QLatin1String("open_browser")) {
		const QUrl url(msg);
		// Only web pages go to the desktop: a page never starts a program
		// or opens a file.
		if (!vto::isWebPage(url)) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "chat page asked to open a non-web address; dropped");
			return;
		}
		vto::openWebPage(url);
	} else if (type == QLatin1String("menu_show")) {
		// The sender is the browser whose message is being handled. If there is none, the ChatAll
		// or ChatCloudB2B page now in view is taken, so that the menu's answer has a page to go
		// to; showPageMenu() copes with neither.
		auto *browser = qobject_cast<QWidget *>(sender());
		if (!browser)
			for (int index : {int(ChatAll), int(ChatCloudB2B)})
				if (tabs[index].page && tabs[index].page == stackedWidget->currentWidget())
					browser = tabs[index].page;
		showPageMenu(browser, msg);
	}
}

void VTOChatDialog::showPageMenu(QWidget *pageWidget, const QString &menuText)
{
	// The page is answered with menu_handle: the chosen item, or an empty id when the menu closed
	// without a choice. This flag tells the two apart and starts afresh for each menu.
	menuActionChosen = false;
	QPointer<QWidget> page(pageWidget);
	if (page) {
		// Passing the flags keeps the mask a frameless tool window, since setParent() with only a
		// parent resets them. Reparenting also hides a widget, which is why show() follows below.
		if (menuMask && menuMask->parentWidget() != page)
			menuMask->setParent(page, menuMask->windowFlags());
		if (!menuMask) {
			menuMask = new QFrame(page, Qt::Tool | Qt::FramelessWindowHint);
			menuMask->setAttribute(Qt::WA_NativeWindow);
			menuMask->setWindowOpacity(0.1);
		}
		// The mask is a window of its own, so it is placed in screen coordinates and takes the
		// page's position and size again for each menu.
		menuMask->move(page->mapToGlobal(QPoint(0, 0)));
		menuMask->setFixedSize(page->size());
		menuMask->show();
	}

	const QJsonDocument document = QJsonDocument::fromJson(menuText.toUtf8());
	// Text that is not a JSON array gives a menu without entries, and an item without the enable
	// member is disabled.
	const QJsonArray items = document.isArray() ? document.array() : QJsonArray();
	QMenu menu(this);
	for (const QJsonValue &value : items) {
		const QJsonObject item = value.toObject();
		QAction *action = menu.addAction(item.value(QLatin1String("label")).toString());
		action->setEnabled(item.value(QLatin1String("enable")).toBool(false));
		// The pointers held by these handlers are guarded because menu.exec() runs an event loop
		// of its own, in which the page can be removed.
		connect(action, &QAction::triggered, this, [this, page, item] {
			menuActionChosen = true;
			if (!page)
				return;
			page->window()->activateWindow();
			if (QCefWidget *browser = browser_of(page))
				browser->sendMessage(QStringLiteral("menu_handle"),
						     json_text(QJsonObject{{"data", item}}));
		});
	}
	QPointer<VTOChatDialog> self(this);
	auto *watcher = new VTOHideWatcher(&menu);
	connect(watcher, &VTOHideWatcher::signalHide, this, [self, page] {
		if (self && self->menuMask)
			self->menuMask->hide();
		// A menu hides before it triggers the chosen action, so the answer is decided one turn
		// later. Decided at once, menuActionChosen would still be false after a choice and the
		// page would be told that nothing was chosen.
		QMetaObject::invokeMethod(
			qApp,
			[self, page] {
				if (!self)
					return;
				log_info(false, "main/update", __FILE__, __LINE__,
					 "VTOShowWatcher notify webMenu hide event");
				if (!self->menuActionChosen && page)
					if (QCefWidget *browser = browser_of(page))
						browser->sendMessage(
							QStringLiteral("menu_handle"),
							json_text(QJsonObject{{"data", QJsonObject{{"id", ""}}}}));
				self->menuActionChosen = false;
			},
			Qt::QueuedConnection);
	});
	QPointer<QMenu> guardMenu(&menu);
	// The menu is the context object, so the connection ends with this local menu and does not
	// pile up over calls.
	if (auto *app = qobject_cast<VTOUiApp *>(qApp))
		connect(app, &VTOUiApp::appStateChanged, &menu, [self, guardMenu](bool active) {
			log_info(false, "main/update", __FILE__, __LINE__,
				 active ? "VTOChatDialog::recvLocalChatWebMsg state=active"
					: "VTOChatDialog::recvLocalChatWebMsg state=inactive");
			// Opening the menu may make the studio the active application;
			// only leaving it for another one takes the menu away.
			if (active)
				return;
			if (self && self->menuMask)
				self->menuMask->hide();
			if (guardMenu)
				guardMenu->close();
		});
	menu.exec(QCursor::pos());
}

void VTOChatDialog::showToast(const QString &text)
{
	// A toast already on screen gets the new text and a new size but keeps the timer started when
	// its frame was made.
	if (toastFrame) {
		toastText->setText(text);
		placeToast();
		return;
	}
	toastFrame = new QFrame(this);
	toastFrame->setObjectName(QStringLiteral("CheckInvalidTipFrame"));
	toastFrame->setAttribute(Qt::WA_NativeWindow);
	auto *layout = new QHBoxLayout(toastFrame);
	layout->setSpacing(2);
	layout->setContentsMargins(0, 0, 0, 0);
	toastText = new QLabel(text, toastFrame);
	toastText->setObjectName(QStringLiteral("labelToast"));
	toastText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	toastText->setAlignment(Qt::AlignCenter);
	toastText->setWordWrap(true);
	auto *close = new QPushButton(toastFrame);
	close->setObjectName(QStringLiteral("pushButtonClear"));
	close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	layout->addWidget(toastText);
	layout->addWidget(close, 0, Qt::AlignTop);
	connect(close, &QPushButton::clicked, this, &VTOChatDialog::closeToast);
	QPointer<QFrame> frame(toastFrame);
	QTimer::singleShot(vto::clock::interval(5000), toastFrame, [this, frame] {
		log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog delete deleteFrame maybe by singleShot");
		// closeToast() clears toastFrame at once while the old frame lives on until its deferred
		// deletion. The comparison keeps the timer of such a frame from closing a newer toast.
		if (frame && frame == toastFrame)
			closeToast();
	});
	placeToast();
	toastFrame->raise();
	toastFrame->show();
}

void VTOChatDialog::closeToast()
{
	if (!toastFrame)
		return;
	toastFrame->hide();
	// Deletion is deferred because the click being handled may come from the close button inside
	// this frame. Clearing the pointers right away lets the next showToast() build a new frame.
	toastFrame->deleteLater();
	toastFrame.clear();
	toastText.clear();
}

void VTOChatDialog::placeToast()
{
	if (!toastFrame || !toastText)
		return;
	const int w = width();
	// The toast sits 10 below the title bar, or 10 below the dialog's top edge while the bar is
	// not visible.
	const int top = titleWidget->isVisible() ? titleWidget->height() : 0;
	// In a dialog 545 wide the text wraps within 485 and the frame is 525 wide. A text up to 30
	// high gets a frame of 50, one of 48 gets 68. The 10000 only leaves the height open for
	// measuring.
	const QRect box = toastText->fontMetrics().boundingRect(QRect(0, 0, std::max(w - 60, 1), 10000),
								Qt::TextWordWrap, toastText->text());
	const int height = box.height() <= 30 ? 50 : box.height() + 20;
	toastFrame->setGeometry(10, top + 10, std::max(w - 20, 0), height);
}

void VTOChatDialog::checkInvalidTip()
{
	// A toast raised on a hidden dialog would go unseen, so the check is put off until
	// showEvent(). The text is fetched at that time and reflects the state then.
	if (!isVisible()) {
		pendingTipCheck = true;
		return;
	}
	pendingTipCheck = false;
	const QString text = VTOChatHelper::instance()->getInvalidTipText();
	if (!text.isEmpty())
		showToast(text);
}

void VTOChatDialog::facebookPrivateChatChanged(bool oldPrivate, bool newPrivate)
{
	if (exiting())
		return;
	// Only a change from false to true shows the notice. The other combinations, true to true
	// included, close the current toast, even one that checkInvalidTip() put up.
	if (!oldPrivate && newPrivate)
		showToast(QCoreApplication::translate("", "facebook.living.chat.Private"));
	else
		closeToast();
}

void VTOChatDialog::onLiveStarted(bool value)
{
	if (exiting())
		return;
	setPlaceholderText();
	if (!value)
		return;
	QString text;
	if (VTOChatHelper::instance()->checkInvalidTip(text))
		checkInvalidTip();
	// Not forced, so a YouTube page whose address is unchanged keeps running.
	refreshYouTubeUrl(false);
	share_service_cookies(k_all_chat_jar);
}

void VTOChatDialog::onLiveEnded()
{
	log_info(false, k_module, __FILE__, __LINE__, "live end chat view refresh ui");
	refreshUI();
	// A tip still waiting for the dialog to be shown belongs to the live that has ended, so it is
	// dropped.
	pendingTipCheck = false;
}

void VTOChatDialog::onLibraryUpdated(bool isSuccess)
{
	if (exiting())
		return;
	if (!isSuccess) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "chat all page download failed, maybe the chat page is loaded older.");
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__,
		 "chat all page download succeed, to force update chat all page url");
	VTOChatHelper *helper = VTOChatHelper::instance();
	for (int i = 0; i < int(tabs.size()); ++i) {
		const QVariantMap record = helper->findTabChannel(i);
		// Stored for each tab, so a page made later starts from the new address. For a loaded tab
		// setTabUrl() then finds the address equal, and only force makes the browser load it
		// again.
		tabs[i].url = helper->getChatUrl(i, record);
		if (tabs[i].loaded) {
			log_info(false, k_module, __FILE__, __LINE__, "chat page is webloaded");
			setTabUrl(i, tabs[i].url, true);
		}
		const QByteArray platform = helper->getPlatformName(i).toUtf8();
		log_info(false, k_module, __FILE__, __LINE__, "force update chat %s page, chat index = %d",
			 platform.constData(), i);
	}
}

bool VTOChatDialog::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == fontChangeBtn && event->type() == QEvent::Leave) {
		// Polishing the button again as the mouse leaves makes its style be worked out anew for
		// the state without hover.
		fontChangeBtn->style()->unpolish(fontChangeBtn);
		fontChangeBtn->style()->polish(fontChangeBtn);
	}
	return QWidget::eventFilter(watched, event);
}

void VTOChatDialog::wheelEvent(QWheelEvent *event)
{
	const double degrees = event->angleDelta().y() / 8.0;
	const int rounded = int(std::lround(degrees));
	QScrollBar *bar = scrollArea->horizontalScrollBar();
	// A usual wheel notch up has an angleDelta of 120, so 120 / 8 = 15 and the row moves 50 to the
	// left; -120 moves it 50 to the right. The step does not grow with the angle, and the scroll
	// bar keeps the value within its range.
	bar->setValue(bar->value() + (rounded > 0 ? -50 : 50));
	event->accept();
}

void VTOChatDialog::resizeEvent(QResizeEvent *event)
{
	QWidget::resizeEvent(event);
	updateTitleMargin();
	// The toast is in no layout, so its position and width have to be worked out again for the new
	// size.
	placeToast();
	postElideTitleText();
}

void VTOChatDialog::closeEvent(QCloseEvent *event)
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog closeEvent");
	// Closing only hides the dialog: the event is ignored, and the tabs with their browser pages
	// stay alive for the next show.
	hide();
	event->ignore();
}

void VTOChatDialog::showEvent(QShowEvent *event)
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog showEvent");
	QWidget::showEvent(event);
	updateTitleMargin();
	VTOBasic *main = VTOBasic::instance();
	if (VTOMainView *frame = main ? main->getMainView() : nullptr)
		frame->updateSideBarButtonShowMode(5, true);
	emit chatShowOrHide(true);
	if (QWidget *page = tabPage(selectedIndex); browser_of(page) && page->isVisible()) {
		// Growing by one pixel and shrinking back gives the browser real size changes, where a
		// resize to the current size would do nothing. The placeholder is skipped because
		// browser_of() gives null for it.
		const QSize size = page->frameSize();
		page->resize(size.width(), size.height() + 1);
		page->resize(size);
	}
	if (pendingTipCheck)
		checkInvalidTip();
	for (QWidget *up = parentWidget(); up; up = up->parentWidget())
		if (auto *dock = qobject_cast<VTODock *>(up)) {
			dock->printChatGeometryLog(QStringLiteral("VTOChatDialog showEvent"));
			break;
		}
}

void VTOChatDialog::hideEvent(QHideEvent *event)
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog hideEvent");
	VTOBasic *main = VTOBasic::instance();
	// Hidden as the frame goes: nothing of it may be called then.
	VTOMainView *frame = main && !vto_is_main_window_destroyed() ? main->getMainView() : nullptr;
	if (frame)
		frame->updateSideBarButtonShowMode(5, false);
	QWidget::hideEvent(event);
	emit chatShowOrHide(false);
	// Closes the toast so that an old message does not come back when the dialog is next shown.
	closeToast();
}
