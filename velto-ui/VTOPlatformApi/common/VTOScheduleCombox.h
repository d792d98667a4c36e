#pragma once
// The drop-down with which a live-information dialog picks the broadcast to
// go live with: a button showing the current choice and a menu of rows with
// a thumbnail or spinner, a title, a detail line and badges. It only shows
// and reports; the dialog builds the rows and decides what a click means.

#include <QMenu>
#include <QMetaType>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <vector>

class ComplexHeaderIcon;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;
class VTOScheduleComboxMenu;

enum VTOScheComboxItemType : int {
	NormalItem = 0,     // its detail line never shows (the "New" entry)
	LoadingItem = 1,    // a spinner while the schedules are fetched
	HeaderItem = 2,     // a section header; clicks on it are ignored
	NoScheduleItem = 3, // shown only when nothing else is, and only the first
	ScheduleItem = 4,
};

struct VTOScheComboxItemData {
	QString id;
	QString title;
	int startTime = 0; // seconds since the epoch; the countdown's target
	VTOScheComboxItemType type = NormalItem;
	QString timeText;
	QString imgUrl;
	bool showBadge = false;
	bool needCountdown = false;
	// true: count down to startTime; false: within the 600 s after endTime
	// the row counts as recently streamed, then it expires.
	bool beforeStart = true;
	int endTime = 0;
	int itemHeight = 70;
	bool showLock = false;
	bool isSelected = false;
	QString platformName;
	bool isExpired = false;
};
Q_DECLARE_METATYPE(VTOScheComboxItemData)

class VTOScheduleCombox : public QPushButton {
	Q_OBJECT

public:
	enum ButtonState { Ty_Normal = 0, Ty_Hover = 1, Ty_On = 2, Ty_Disabled = 3 };

	explicit VTOScheduleCombox(QWidget *parent = nullptr);

	// Fills the menu and opens it below the button; refills it in place when open.
	void showScheduleMenu(const std::vector<VTOScheComboxItemData> &datas);
	void setTitleAndDetail(const QString &title, const QString &detail);
	void setTitleDetailAndBadge(const QString &title, const QString &detail, bool showBadge);
	void setButtonEnable(bool enable);
	bool isMenuHidden() const;
	bool isMenuInvalid() const;
	VTOScheduleComboxMenu *menu() const { return m_menu; }

signals:
	void menuItemClicked(const QString &selectData);
	void menuItemExpired(std::vector<QString> &ids);

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private:
	void setButtonState(int state);
	void setTitleText(const QString &title);

	VTOScheduleComboxMenu *m_menu = nullptr;
	QLabel *m_detailLabel = nullptr;
	QLabel *m_iconLabel = nullptr;
	QLabel *m_titleLabel = nullptr;
	QLabel *m_dropLabel = nullptr;
	QString m_title;
	bool m_showBadge = false;
};

class VTOScheduleComboxItem;

class VTOScheduleComboxMenu : public QMenu {
	Q_OBJECT

public:
	explicit VTOScheduleComboxMenu(QWidget *parent);

	void setupDatas(const std::vector<VTOScheComboxItemData> &datas, int width);
	QListWidget *listWidget() const { return m_list; }
	// The detail text of a record now, and whether its recently-streamed
	// window has ended.
	static QString getDetailTime(const VTOScheComboxItemData &data, bool &finished);

signals:
	void scheduleItemClicked(const QString &data);
	void scheduleItemExpired(std::vector<QString> ids);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private slots:
	void updateDetailLabel();
	void onListItemClicked(QListWidgetItem *item);

private:
	void addScheduleItem(const QString &detail, const VTOScheComboxItemData &data, int height);
	void clearRows();

	QListWidget *m_list = nullptr;
	QTimer *m_tick = nullptr;
	std::vector<VTOScheduleComboxItem *> m_rows; // owned by the list
};

class VTOScheduleComboxItem : public QWidget {
	Q_OBJECT

public:
	VTOScheduleComboxItem(const VTOScheComboxItemData &data, double scale, QWidget *parent = nullptr);

	void setDetailText(const QString &text);
	const VTOScheComboxItemData &data() const { return m_data; }

	// The process-wide thumbnail cache: URL to downloaded file.
	static QString cachedThumbnailPath(const QString &url);

protected:
	void resizeEvent(QResizeEvent *event) override;

private slots:
	void updateProgress();

private:
	void setupForm();
	void downloadThumImage(const QLabel *label, const QString &url);
	void showThumbnail(const QString &path);
	QString getElidedTitle() const;

	QWidget *m_bgWidget = nullptr;
	QWidget *m_leftWidget = nullptr;
	QWidget *m_rightWidget = nullptr;
	ComplexHeaderIcon *m_imgLabel = nullptr;
	QLabel *m_titleLabel = nullptr;
	QLabel *m_iconLabel = nullptr;
	QLabel *m_detailLabel = nullptr;
	QLabel *m_rightImageLabel = nullptr;
	VTOScheComboxItemData m_data;
	QTimer *m_spinner = nullptr;
	double m_scale = 1.0;
};
