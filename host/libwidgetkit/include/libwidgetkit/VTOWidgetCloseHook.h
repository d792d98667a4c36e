#pragma once
// Close checks and listeners a window runs when it is asked to close.

#include <functional>
#include <vector>

class VTOWidgetCloseHook {
public:
	using CanCloseChecker = std::function<bool()>;
	using CloseListener = std::function<void()>;

	virtual ~VTOWidgetCloseHook() = default;

	void addCanCloseChecker(CanCloseChecker checker);
	void addCloseListener(CloseListener listener);

	// True when every checker agrees (and when there is none).
	bool canCloseCheck() const;
	// Runs the listeners in the order they were added.
	void notifyClose();

private:
	std::vector<CanCloseChecker> m_checkers;
	std::vector<CloseListener> m_listeners;
};

#include <QCloseEvent>

// A Qt widget class with the close hook: its checkers can refuse a close,
// its listeners hear an accepted one.
template<class QtWidget> class VTOWidgetCloseHookQt : public QtWidget, public VTOWidgetCloseHook {
public:
	using QtWidget::QtWidget;

protected:
	void closeEvent(QCloseEvent *event) override
	{
		if (!canCloseCheck()) {
			event->ignore();
			return;
		}
		notifyClose();
		QtWidget::closeEvent(event);
	}
};
