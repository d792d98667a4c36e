#pragma once
// The newest message of the main frame, shown for a few seconds beside the
// side bar. Its owner places and shows it.

#include <QLabel>

#include <chrono>

class QTimer;

class VTOToastMsgPopup : public QLabel {
	Q_OBJECT

public:
	explicit VTOToastMsgPopup(QWidget *parent = nullptr);
	~VTOToastMsgPopup() override;

	static constexpr std::chrono::milliseconds hide_delay{5000};
	// Tests run the delay faster.
	static void setHideDelay(std::chrono::milliseconds delay);
	static std::chrono::milliseconds hideDelay();
	bool isHideTimerActive() const;
	int hideTimeLeftMs() const;

	// Restarts the hide delay; types 2 and 3 are drawn as warnings, 1 not,
	// others as before.
	void showMsg(const QString &text, int type);

protected:
	void mousePressEvent(QMouseEvent *event) override;

private:
	QTimer *hideTimer = nullptr;
};
