#pragma once
// A small notice laid over a view: read-only text with a close button that
// hides itself a while after it was shown. Its owner sets the width and the
// place; the height follows the text. UI thread only.

#include <QFrame>
#include <QString>
#include <QTimer>

#include <chrono>

class QPushButton;
class QTextEdit;

class VTOToastMsgFrame : public QFrame {
	Q_OBJECT

public:
	explicit VTOToastMsgFrame(QWidget *parent = nullptr);
	~VTOToastMsgFrame() override;

	// Text that looks like HTML is shown as rich text.
	void SetMessage(const QString &message);
	QString GetMessage() const;
	void SetShowWidth(int width);

	// Shows it and (re)starts the hide delay.
	void ShowToast();
	void HideToast();

	static constexpr std::chrono::milliseconds default_hide_delay{5000};
	// Tests shorten it.
	void SetHideDelay(std::chrono::milliseconds delay) { hideDelay = delay; }

signals:
	void resizeFinished();

public slots:
	void resizeToContent();

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	QPushButton *closeButton = nullptr;
	QTextEdit *messageEdit = nullptr;
	int showWidth = 0;
	std::chrono::milliseconds hideDelay = default_hide_delay;
	QTimer hideTimer;
};
