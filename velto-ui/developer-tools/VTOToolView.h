#pragma once
// The developer tools' window base: one window per tool, made on first use
// and afterwards only hidden and shown, so that what it holds survives.

#include <libwidgetkit/VTODialogView.h>
#include <libwidgetkit/VTOViews.h>

#include <QPointer>
#include <QShowEvent>

#include <mutex>

template<class T, int Kind = 0> class VTOToolView : public VTODialogView {
public:
	explicit VTOToolView(QWidget *parent = nullptr, Qt::WindowFlags flags = {}) : VTODialogView(parent, flags)
	{
		// Closing from the title bar hides the tool.
		addCanCloseChecker([this] { return closeButtonHook(); });
	}

	// The tool's one window; null for the rest of the run once it was destroyed.
	static QPointer<T> instance()
	{
		static std::once_flag once;
		static QPointer<T> window;
		std::call_once(once, [] { window = new T(vto_get_main_view()); });
		return window;
	}

protected:
	void showEvent(QShowEvent *event) override
	{
		VTODialogView::showEvent(event);
		disableWinSystemBorder();
	}
	virtual bool closeButtonHook()
	{
		hide();
		return false;
	}
};
