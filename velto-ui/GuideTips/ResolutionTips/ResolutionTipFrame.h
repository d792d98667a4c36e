#pragma once
// A bubble that points at a widget from its left: a text, a close button and
// an arrow at its right edge.
// TODO(ResolutionTipFrame): the resolution guide's own tip looks and texts

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;

class ResolutionTipFrame : public QFrame {
	Q_OBJECT
public:
	explicit ResolutionTipFrame(QWidget *parent = nullptr);

	void setAnchorWidget(QWidget *anchor);
	QWidget *anchorWidget() const { return anchor; }
	void setTipText(const QString &text);
	QString tipText() const;
	QPushButton *closeButton() const { return closer; }

	// The width the text wraps at.
	static int textWidth(const QFontMetrics &metrics);
	static constexpr int k_arrow_width = 8;

public slots:
	// Fits the text and points the arrow at the anchor's vertical centre.
	void adjustToContent();

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	QPointer<QWidget> anchor;
	QLabel *text = nullptr;
	QPushButton *closer = nullptr;
};
