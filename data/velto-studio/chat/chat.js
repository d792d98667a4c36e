// The studio's side of our chat pages: the query the studio opened the page
// with, the events it raises ("velto_events"), and the requests sent back.
(function() {
	var query = new URLSearchParams(window.location.search);
	var page = {
		lang: query.get('lang') || 'en',
		platform: query.get('platform') || '',
		subName: query.get('sub_name') || '',
		backend: query.get('backend') || '',
		scaleDisabled: query.get('disableScale') === '1',
		shownTab: '',
		scale: 1,
		events: []
	};
	window.veltoChat = page;

	function request(type, data) {
		if (window.sendToVelto)
			window.sendToVelto('invoke', {type: type, data: data || {}});
	}
	page.request = request;

	function applyScale(size) {
		if (page.scaleDisabled || typeof size !== 'number' || !(size > 0))
			return;
		page.scale = size;
		document.documentElement.style.fontSize = (14 * size) + 'px';
	}

	function addLine(author, text) {
		var list = document.getElementById('messages');
		if (!list)
			return;
		var line = document.createElement('li');
		var who = document.createElement('b');
		who.textContent = author ? author + ': ' : '';
		line.appendChild(who);
		line.appendChild(document.createTextNode(text || ''));
		list.appendChild(line);
	}

	// The live session's chat comes as "message", the lines' JSON array as
	// text; "messages" is the same array as it is.
	function chatLines(data) {
		var lines = data.messages;
		if (!Array.isArray(lines) && typeof data.message === 'string') {
			try {
				lines = JSON.parse(data.message);
			} catch (err) {
				lines = null;
			}
		}
		return Array.isArray(lines) ? lines.filter(function(m) { return m && typeof m === 'object'; }) : [];
	}

	window.addEventListener('velto_events', function(e) {
		var event;
		try {
			event = JSON.parse(e.detail);
		} catch (err) {
			return;
		}
		if (!event || typeof event !== 'object')
			return;
		page.events.push(event);
		var data = event.data || {};
		if (event.type === 'showTab')
			page.shownTab = data.platform || '';
		else if (event.type === 'scale')
			applyScale(data.scaleSize);
		else if (event.type === 'chat')
			chatLines(data).forEach(function(m) {
				addLine(m.author || m.nickname || m.nickName || m.userName || m.name,
					m.message || m.text || m.content);
			});
	});

	// The All page and the cloud-B2B page ask the studio for a native menu
	// and an outside browser.
	page.showMenu = function(items) {
		if (window.sendToVelto)
			window.sendToVelto('menu_show', {menu: items});
	};
	page.openBrowser = function(url) {
		if (window.sendToVelto)
			window.sendToVelto('open_browser', {url: url});
	};
	window.addEventListener('menu_handle', function(e) {
		var answer;
		try {
			answer = JSON.parse(e.detail);
		} catch (err) {
			return;
		}
		page.menuAnswers = (page.menuAnswers || []).concat([answer]);
	});

	window.addEventListener('load', function() {
		document.documentElement.lang = page.lang;
		request('chatPageLoaded');
	});
})();
