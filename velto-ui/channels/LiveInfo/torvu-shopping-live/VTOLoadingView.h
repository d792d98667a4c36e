#pragma once
// A spinner laid over a widget that waits for data. Owners keep at most one in
// a pointer and make and drop it only through the static functions.

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QSvgRenderer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class VTOLoadingView : public QFrame {
	Q_OBJECT
public:
	using GeometryProvider = std::function<bool(QRect &geometry, VTOLoadingView *view)>;

	explicit VTOLoadingView(QWidget *parent = nullptr, const QString &framePathTemplate = QString());
	~VTOLoadingView() override;

	void setTargetWidget(QWidget *target);
	void updateViewGeometry(const QRect &rect);
	void updateViewGeometry();

	int frameIndex() const { return m_frameIndex; }
	int top() const { return m_top; }
	// Where the spinner is drawn, in the view's coordinates.
	QRect spinnerRect() const;

	static VTOLoadingView *newLoadingView(QWidget *target, int top, const GeometryProvider &provider,
					      const QString &framePathTemplate,
					      const std::optional<QColor> &background = std::nullopt);
	static VTOLoadingView *newLoadingView(VTOLoadingView *&view, QWidget *target, int top,
					      const GeometryProvider &provider);
	static VTOLoadingView *newLoadingView(VTOLoadingView *&view, QWidget *target,
					      const GeometryProvider &provider = nullptr);
	static VTOLoadingView *newLoadingView(VTOLoadingView *&view, bool show, QWidget *target, int top,
					      const GeometryProvider &provider);
	static void deleteLoadingView(VTOLoadingView *&view);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void timerEvent(QTimerEvent *event) override;
	void paintEvent(QPaintEvent *event) override;

private:
	QPointer<QWidget> m_target;
	GeometryProvider m_geometryProvider;
	std::array<std::unique_ptr<QSvgRenderer>, 8> m_frames;
	int m_timerId = -1;
	int m_frameIndex = 0;
	int m_top = -1;
	std::optional<QColor> m_background;
};
