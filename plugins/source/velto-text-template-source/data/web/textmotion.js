// The text-motion page. The source sends its settings as the detail of a
// "textMotion" event (an object or its JSON text): the template's title as
// "type", the texts, font, colours and the motion's speed. Each template is a
// motion drawn frame by frame from the time t of its loop (0 to 1): it comes
// in before HOLD, stays, and goes from 0.84 on when it repeats. The studio's
// thumbnails draw the same motions.
(function () {
	'use strict';

	var CYCLE_MS = 8000; // one loop at speed 1
	var HOLD = 0.6; // where a motion played once stops
	var stage = document.getElementById('stage');
	var scene = null;

	function clamp(x, low, high) {
		return Math.max(low === undefined ? 0 : low, Math.min(high === undefined ? 1 : high, x));
	}
	function ease(x) {
		x = clamp(x);
		return 1 - Math.pow(1 - x, 3);
	}
	function phase(t, from, to) {
		return ease((t - from) / (to - from));
	}
	function el(tag, cls, parent) {
		var node = document.createElement(tag);
		if (cls)
			node.className = cls;
		if (parent)
			parent.appendChild(node);
		return node;
	}
	// Line feeds come as a backslash and an "n".
	function textOf(value) {
		return String(value === undefined || value === null ? '' : value).replace(/\\n/g, '\n');
	}
	function pixels(points, fallback) {
		var value = parseFloat(points);
		return isFinite(value) && value > 0 ? value * 4 / 3 : fallback;
	}
	function weightOf(style) {
		var s = String(style || '').toLowerCase();
		if (s.indexOf('extrabold') >= 0 || s.indexOf('black') >= 0 || s.indexOf('heavy') >= 0)
			return '800';
		if (s.indexOf('semibold') >= 0 || s.indexOf('demibold') >= 0)
			return '600';
		if (s.indexOf('bold') >= 0)
			return '700';
		if (s.indexOf('light') >= 0 || s.indexOf('thin') >= 0)
			return '300';
		if (s.indexOf('medium') >= 0)
			return '500';
		return '400';
	}
	function outlineOf(color, size) {
		var width = pixels(size, 0);
		if (!color || !width)
			return 'none';
		var shadows = [];
		for (var i = 0; i < 16; ++i) {
			var a = i * Math.PI / 8;
			shadows.push((Math.cos(a) * width).toFixed(2) + 'px ' + (Math.sin(a) * width).toFixed(2) + 'px 0 ' +
				     color);
		}
		return shadows.join(', ');
	}
	// Once in, how far a motion is: frozen at HOLD when it plays once, or
	// when it does not move at all.
	function loopTime(now) {
		if (scene.rate <= 0)
			return HOLD;
		var elapsed = (now - scene.start) * scene.rate;
		return scene.once ? Math.min(elapsed / CYCLE_MS, HOLD) : (elapsed % CYCLE_MS) / CYCLE_MS;
	}
	// Seconds of the wall clock at the motion's speed, for what keeps moving.
	function beat(now) {
		return scene.rate <= 0 ? 0 : (now - scene.start) * scene.rate / 1000;
	}
	function leave(t) {
		return scene.once ? 0 : phase(t, 0.84, 1);
	}

	var MOTIONS = {};

	MOTIONS.AflowingTitle = {
		layout: 'lower',
		build: function (d, p) {
			var block = el('div', 'af-block', stage);
			p.accent = el('div', 'af-accent', block);
			p.clip = el('div', 'af-clip', block);
			p.bar = el('div', 'af-bar', p.clip);
			p.title = el('div', 'tm-title', p.bar);
			p.strip = el('div', 'af-strip', p.clip);
			p.sub = el('div', 'tm-sub', p.strip);
			p.bar.style.background = d.background || 'transparent';
		},
		step: function (p, t) {
			var grow = phase(t, 0, 0.22) - leave(t);
			var textIn = phase(t, 0.12, 0.36) - (scene.once ? 0 : phase(t, 0.8, 0.94));
			p.clip.style.clipPath = 'inset(0 ' + ((1 - grow) * 100).toFixed(2) + '% 0 0)';
			p.accent.style.transform = 'scaleY(' + grow.toFixed(3) + ')';
			p.title.style.transform = 'translateX(' + (-(1 - textIn) * 60).toFixed(1) + 'px)';
			p.title.style.opacity = clamp(textIn * 1.5).toFixed(3);
			p.strip.style.opacity = (phase(t, 0.28, 0.46) - (scene.once ? 0 : phase(t, 0.78, 0.9))).toFixed(3);
		}
	};

	MOTIONS.SlideBar = {
		layout: 'lower',
		build: function (d, p) {
			var block = el('div', 'sb-block', stage);
			p.box = el('div', 'sb-box', block);
			p.title = el('div', 'tm-title', p.box);
			p.strip = el('div', 'sb-strip', block);
			p.sub = el('div', 'tm-sub', p.strip);
			p.box.style.background = d.background || 'transparent';
			p.sub.style.color = d.background ? d.background.slice(0, 7) : d.fontColor;
		},
		step: function (p, t) {
			var wipe = phase(t, 0, 0.2) - leave(t);
			var rise = phase(t, 0.14, 0.34) - (scene.once ? 0 : phase(t, 0.82, 0.92));
			var subIn = phase(t, 0.3, 0.46) - (scene.once ? 0 : phase(t, 0.8, 0.9));
			p.box.style.clipPath = 'inset(0 ' + ((1 - wipe) * 100).toFixed(2) + '% 0 0)';
			p.title.style.transform = 'translateY(' + ((1 - rise) * 110).toFixed(1) + '%)';
			p.strip.style.clipPath = 'inset(0 ' + ((1 - subIn) * 100).toFixed(2) + '% 0 0)';
		}
	};

	MOTIONS.Typewriter = {
		layout: 'lower',
		build: function (d, p) {
			p.box = el('div', 'tw-box', stage);
			p.title = el('span', 'tm-title', p.box);
			p.caret = el('span', 'tw-caret', p.box);
			p.caret.textContent = '\u258c';
			p.box.style.background = d.background || 'transparent';
			p.letters = Array.from(textOf(d.content));
			p.title.textContent = '';
			p.keepsText = true;
		},
		step: function (p, t, now) {
			var box = phase(t, 0, 0.08) - leave(t);
			var shown = Math.round(p.letters.length * clamp((t - 0.08) / 0.4));
			p.box.style.transform = 'scaleX(' + box.toFixed(3) + ')';
			p.title.textContent = p.letters.slice(0, shown).join('');
			p.caret.style.visibility = Math.floor(now / 400) % 2 ? 'hidden' : 'visible';
		}
	};

	MOTIONS.PopBadge = {
		layout: 'lower',
		build: function (d, p) {
			p.pill = el('div', 'pb-pill', stage);
			p.title = el('div', 'tm-title', p.pill);
			p.pill.style.background = d.background || 'transparent';
		},
		step: function (p, t, now) {
			var pop = clamp(t / 0.22);
			var scale = pop < 0.7 ? 1.18 * Math.sin(pop / 0.7 * Math.PI / 2) : 1 + 0.18 * (1 - pop) / 0.3;
			if (t > 0.22)
				scale = 1 + 0.04 * Math.sin(beat(now) * Math.PI * 1.5);
			scale *= 1 - leave(t);
			p.pill.style.transform = 'scale(' + Math.max(0, scale).toFixed(3) + ')';
		}
	};

	function screenSaver(picture, fillClass) {
		return {
			layout: 'screen',
			build: function (d, p) {
				el('div', 'fs-fill ' + fillClass, stage);
				var image = el('img', 'fs-backdrop', stage);
				// The pictures come with the template's download; without them the
				// drawn fill stays.
				image.onerror = function () {
					image.style.display = 'none';
				};
				image.src = 'static/screen_img/' + picture + '.png';
				p.rings = [];
				if (picture === 'starting_soon') {
					for (var i = 0; i < 4; ++i)
						p.rings.push(el('div', 'fs-ring', stage));
				}
				p.column = el('div', 'fs-column', stage);
				p.title = el('div', 'tm-title', p.column);
				p.sub = el('div', 'tm-sub', p.column);
				if (picture === 'be_right_back') {
					var dots = el('div', 'fs-dots', p.column);
					p.dots = [0, 1, 2].map(function () {
						var dot = el('div', 'fs-dot', dots);
						dot.style.background = d.fontColor;
						return dot;
					});
				}
			},
			step: function (p, t, now) {
				var seconds = beat(now);
				var appear = phase(t, 0, 0.2) - leave(t);
				var w = stage.clientWidth, h = stage.clientHeight, unit = Math.min(w, h) / 1080;
				var rings = [[0.3, 120], [2.2, 80], [4.1, 160], [5.3, 60]];
				p.rings.forEach(function (ring, i) {
					var a = rings[i][0] + seconds * 0.26, r = rings[i][1] * unit;
					ring.style.width = ring.style.height = (2 * r).toFixed(1) + 'px';
					ring.style.left = (w / 2 + 0.32 * w * Math.cos(a) - r).toFixed(1) + 'px';
					ring.style.top = (h / 2 + 0.28 * h * Math.sin(a) - r).toFixed(1) + 'px';
				});
				var pulse = p.dots ? 1 : 1 + 0.05 * Math.sin(seconds * Math.PI * 0.5);
				p.title.style.transform = 'scale(' + (pulse * (0.85 + 0.15 * appear)).toFixed(3) + ')';
				p.column.style.opacity = appear.toFixed(3);
				(p.dots || []).forEach(function (dot, i) {
					var hop = Math.max(0, Math.sin((seconds * 0.5 - i * 0.18) * 2 * Math.PI));
					dot.style.transform = 'translateY(' + (-hop * 0.6).toFixed(3) + 'em)';
				});
			}
		};
	}
	MOTIONS.StartingSoon = screenSaver('starting_soon', 'fs-ss');
	MOTIONS.BeRightBack = screenSaver('be_right_back', 'fs-brb');

	// A template this page has no motion for: its text, faded in.
	var PLAIN = {
		layout: 'lower',
		build: function (d, p) {
			p.column = el('div', 'plain-column', stage);
			p.title = el('div', 'tm-title', p.column);
			p.sub = el('div', 'tm-sub', p.column);
		},
		step: function (p, t) {
			p.column.style.opacity = (phase(t, 0, 0.2) - leave(t)).toFixed(3);
		}
	};

	function style(d, p, layout) {
		var size = pixels(d.fontSize, layout === 'screen' ? 96 : 53);
		var family = d.fontFamily ? '"' + String(d.fontFamily).replace(/"/g, '') + '", ' : '';
		stage.style.fontFamily = family + '"Open Sans", "NanumSquare", "NanumGothic", sans-serif';
		stage.style.fontWeight = weightOf(d.fontStyle);
		stage.style.fontStyle = /italic|oblique/i.test(d.fontStyle || '') ? 'italic' : 'normal';
		stage.style.fontSize = size.toFixed(1) + 'px';
		stage.style.color = d.fontColor || '#ffffffff';
		stage.style.textTransform = ['uppercase', 'lowercase'].indexOf(d.textTransform) >= 0 ? d.textTransform
												      : 'none';
		stage.style.textShadow = outlineOf(d.textLineColor, d.textLineSize);
		stage.className = layout + ' align-' + (['left', 'center', 'right'].indexOf(d.align) >= 0
								? d.align
								: layout === 'screen' ? 'center' : 'left');
		if (!p.keepsText)
			p.title.textContent = textOf(d.content);
		if (p.sub) {
			p.sub.textContent = textOf(d.subContent);
			p.sub.style.fontSize = layout === 'screen' ? '0.42em' : '0.5em';
			(p.strip || p.sub).style.display = textOf(d.subContent) ? '' : 'none';
		}
	}

	function show(d) {
		var motion = MOTIONS[d.type] || PLAIN;
		var rate = Number(d.animateRate);
		var once = Number(d.isOnce) === 1;
		// Another template or other texts start the motion again; a new
		// colour or font restyles what is on screen.
		var restart = !scene || scene.motion !== motion || scene.content !== d.content ||
			      scene.subContent !== d.subContent || scene.once !== once || scene.background !== d.background;
		if (restart) {
			stage.textContent = '';
			scene = {motion: motion, parts: {}, start: performance.now(), content: d.content,
				 subContent: d.subContent, background: d.background};
			motion.build(d, scene.parts);
		}
		scene.once = once;
		scene.rate = isFinite(rate) && rate > 0 ? rate : 0;
		style(d, scene.parts, motion.layout);
		if (restart)
			motion.step(scene.parts, loopTime(performance.now()), performance.now());
	}

	function frame(now) {
		if (scene)
			scene.motion.step(scene.parts, loopTime(now), now);
		window.requestAnimationFrame(frame);
	}

	window.addEventListener('textMotion', function (event) {
		var detail = event.detail;
		if (typeof detail === 'string') {
			try {
				detail = JSON.parse(detail);
			} catch (e) {
				return;
			}
		}
		if (detail && typeof detail === 'object')
			show(detail);
	});
	window.requestAnimationFrame(frame);
})();
