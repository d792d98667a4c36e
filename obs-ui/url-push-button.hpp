#pragma once
// A button that opens a web address with the desktop's handler.

#include <QPushButton>
#include <QUrl>

class UrlPushButton : public QPushButton {
	Q_OBJECT
	Q_PROPERTY(QUrl targetUrl READ targetUrl WRITE SetTargetUrl)

public:
	using QPushButton::QPushButton;

	// The address is also the tool tip.
	void SetTargetUrl(const QUrl &url);
	QUrl targetUrl() const { return url; }

protected:
	// Opens the address and stops there: the button neither looks pressed
	// nor emits clicked.
	void mousePressEvent(QMouseEvent *event) override;

private:
	QUrl url;
};
