#pragma once
// The studio's frameless main frame; the main window lives in its content
// area.

#include <libwidgetkit/VTOWidgetCloseHook.h>

#include <QWidget>

#include <functional>

class QCloseEvent;

class VTOMainView : public VTOWidgetCloseHookQt<QWidget> {
	Q_OBJECT
public:
	using CloseEventCallback = std::function<void(QCloseEvent *event)>;

	explicit VTOMainView(QWidget *parent = nullptr);
	~VTOMainView() override;

	QWidget *content() const { return contentArea; }
	// Called with every close event the close checks let through; it may
	// ignore the event to keep the frame open.
	void setCloseEventCallback(CloseEventCallback callback);
	// True until the frame is shown for the first time.
	bool isFirstShow() const { return firstShow; }

signals:
	void sideBarButtonClicked(int id);
	void isshowSignal(bool shown);
	void popupSettingView(const QString &tab, const QString &group);

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	QWidget *contentArea = nullptr;
	CloseEventCallback closeEventCallback;
	bool firstShow = true;
};
