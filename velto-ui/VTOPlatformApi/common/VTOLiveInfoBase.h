#pragma once
// The base of every service's live-information dialog: the platform and
// channel it edits, a loading overlay over a part of the form, the step
// title while going live, closing when the channel is removed, no Alt+F4,
// and the link to the resolution guide.

#include "common/VTOLoadingEvent.h"

#include <libwidgetkit/VTODialogView.h>

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QPushButton;
class VTOPlatformBase;

// Whether the left mouse button is held down now, as the X server sees the
// pointer (a release taken by another window included); without X, what the
// application last saw.
bool vto_left_button_physically_down();

// A button that does not stay pressed when another window (a popup, the
// toast, a modal alert) takes the mouse release: once the left button is
// physically up while the button is still down, that press counts as one click.
template<class Button> class PressRestoreButton : public Button {
public:
	explicit PressRestoreButton(QWidget *parent = nullptr) : Button(parent)
	{
		QObject::connect(&m_restoreTimer, &QTimer::timeout, this, [this] { restoreTick(); });
	}
	~PressRestoreButton() override
	{
		if (m_restoreTimer.isActive())
			m_restoreTimer.stop();
	}

protected:
	void mousePressEvent(QMouseEvent *event) override
	{
		Button::mousePressEvent(event);
		m_restoreTimer.stop();
		m_restoreTimer.start(100);
	}
	void mouseReleaseEvent(QMouseEvent *event) override
	{
		Button::mouseReleaseEvent(event);
		m_restoreTimer.stop();
	}

private:
	void restoreTick()
	{
		if (!this->isDown()) {
			m_restoreTimer.stop();
			return;
		}
		if (vto_left_button_physically_down())
			return;
		m_restoreTimer.stop();
		this->setDown(false);
		emit this->clicked(false);
	}

	QTimer m_restoreTimer;
};

class VTOLiveInfoBase : public VTODialogView {
	Q_OBJECT

public:
	VTOLiveInfoBase(VTOPlatformBase *platform, QWidget *parent = nullptr);
	~VTOLiveInfoBase() override;

	// Covers parent with the overlay "loadingBG"; a second call replaces it.
	void showLoading(QWidget *parent);
	// Safe at any time, also after the covered widget is gone.
	void hideLoading();
	bool isLoading() const { return m_loading; }
	// The overlay while it is shown.
	QWidget *loadingBackground() const { return m_loadingBG.data(); }

	// The OK button's "prepareLive" property and, while going live, its
	// text and the step counter in the window title.
	void updateStepTitle(QPushButton *button);

	// The frame "ResolutionFrame" with the link "ToResolutionBtn", without
	// a parent; a click runs showResolutionGuide.
	QFrame *createResolutionButtonsFrame(bool isCloudService = false);
	// The same for views that are no live-information dialog (the RTMP
	// editor); the frame belongs to parent.
	template<class Parent> static QFrame *createResolutionButtonsFrame(Parent *parent, bool isCloudService)
	{
		return createResolutionButtonsFrame(parent, isCloudService,
						    [parent] { parent->showResolutionGuide(); });
	}
	static QFrame *createResolutionButtonsFrame(QWidget *parent, bool isCloudService,
						    std::function<void()> onClicked);

	VTOPlatformBase *platform() const { return m_platform; }
	QString channelUUID() const { return m_channelUUID; }

	virtual void showResolutionGuide();

signals:
	// For the services' dialogs; the base never emits it.
	void loadingFinished();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	void onChannelRemoved(const QString &uuid);

	VTOPlatformBase *m_platform = nullptr;
	VTOLoadingEvent m_loadingEvent;
	QPointer<QWidget> m_loadingParent;
	QPointer<QWidget> m_loadingBG;
	QString m_channelUUID;
	bool m_loading = false;
};
