/*
 * Declares a QWidget that holds its tabs as ChatTab records in one vector and its pages in a
 * QStackedWidget, with selectedIndex naming the current choice. Tab clicks, channel removal, page
 * loading and privacy changes come in through slots, while chatShowOrHide and fontBtnDisabled
 * report outwards. Some widgets are held in QPointer, which turns null when the widget is
 * destroyed; the layouts and containers are plain pointers that start as null and are not cleared
 * that way.
 */
#pragma once
// The chat panel of the main window's chat dock: a tab per chat service the
// user selected for the live, an All tab merging them when there are two or
// more, a placeholder when none has a chat, a toast for destinations without
// chat, and the font-scale popup of our own pages.

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

class QHBoxLayout;
class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;
class ChatSourceButton;

class VTOChatDialog : public QWidget {
	Q_OBJECT

public:
	explicit VTOChatDialog(QWidget *parent = nullptr);
	~VTOChatDialog() override;

	// The main window's close path: every page goes before the engine does.
	void releaseBrowsersOnQuit();

	int currentIndex() const { return selectedIndex; }
	QPushButton *tabButton(int index) const;
	QWidget *tabPage(int index) const;
	std::string tabUrl(int index) const;
	bool isTabLoaded(int index) const;
	QStackedWidget *contentArea() const { return stackedWidget; }
	QWidget *titleArea() const { return titleWidget; }
	QWidget *titleSourceButton() const { return titleSourceContainer; }
	// Null until fontChangeBtn is assigned and again once the button is destroyed, since the
	// member is a QPointer; the same goes for the placeholder and toast getters below.
	QPushButton *fontButton() const { return fontChangeBtn; }
	QLabel *placeholderLabel() const { return placeholderText; }
	QLabel *toastLabel() const { return toastText; }

signals:
	void chatShowOrHide(bool show);
	void fontBtnDisabled();

public slots:
	void changedSelectIndex(int index, bool isClicked = false);
	void channelRemoveToDeleteCef(int index);
	void facebookPrivateChatChanged(bool oldPrivate, bool newPrivate);
	void chatSourceButtonClicked();
	void fontZoomButtonClicked();
	void updateFontBtnStatus();
	void urlDidChanged(const QString &url);
	void titleChanged(const QString &title);
	void loadEnded();
	void refreshUI();
	void youtubePrivateChange();
	void recvLocalChatWebMsg(const QString &type, const QString &msg);

protected:
	// By Qt's contract, returning true keeps the event from the watched object and false lets it
	// through.
	bool eventFilter(QObject *watched, QEvent *event) override;
	void wheelEvent(QWheelEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	// page and button turn null by themselves when Qt deletes the widgets, but url and the two
	// flags keep their last values until code resets them. A null page therefore says nothing
	// about loaded or styled.
	struct ChatTab {
		QPointer<QWidget> page;
		QPointer<QPushButton> button;
		std::string url;
		bool loaded = false;
		bool styled = false; // has its sheet of images
	};

	void buildForm();
	QWidget *buildPlaceholder();
	ChatSourceButton *createChatSourceButton(const QString &text, QWidget *parent);
	void updateTabButtons();
	void updateSelection();
	void styleTab(int index);
	void rebuildTabStyleSheets();
	void updateTitleMargin();
	void postElideTitleText();
	int visibleTabCount() const;
	void createPage(int index);
	void setTabUrl(int index, const std::string &url, bool force);
	void refreshTabUrl(int index, const QVariantMap &record, bool force);
	void refreshYouTubeUrl(bool force);
	void setPlaceholderText();
	void showToast(const QString &text);
	void closeToast();
	void placeToast();
	void checkInvalidTip();
	void onLiveStarted(bool value);
	void onLiveEnded();
	void onLibraryUpdated(bool isSuccess);
	void showPageMenu(QWidget *page, const QString &menuText);

	std::vector<ChatTab> tabs;
	// Counted from 0, 11 is the "Other" row of k_tabs in VTOChatHelper.cpp, so the panel starts
	// without any service's tab selected.
	int selectedIndex = 11;
	bool firstRefresh = true;
	bool pendingTipCheck = false;
	bool youtubeReloadOnOops = false;
	bool menuActionChosen = false;

	QVBoxLayout *verticalLayout = nullptr;
	QWidget *titleWidget = nullptr;
	QHBoxLayout *titleLayout = nullptr;
	QScrollArea *scrollArea = nullptr;
	QHBoxLayout *tabLayout = nullptr;
	QStackedWidget *stackedWidget = nullptr;

	QPointer<QFrame> toastFrame;
	QPointer<QLabel> toastText;
	QPointer<QLabel> placeholderText;
	QPointer<ChatSourceButton> titleChatSourceButton;
	QPointer<QPushButton> fontChangeBtn;
	QPointer<QFrame> menuMask;
	// From here on the pointers are plain: deleting one of these objects leaves its pointer as it
	// was, so it has to be reset by hand.
	QWidget *titleSourceContainer = nullptr;
	ChatSourceButton *placeholderSourceButton = nullptr;
	QSpacerItem *tabSpacer = nullptr;
};
