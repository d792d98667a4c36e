// What the remote chat's pages share: their texts in the studio's
// language, and the address of the studio's relay.
var RemoteChat = (function () {
  var texts = {
    en: {
      title: "Remote Message", intro: "Follow and write your broadcast's chat from a phone or a second computer on the same network.",
      step1: "Connect the other device to the same network as this computer.",
      step2: "Open this address in its web browser:", copy: "Copy", copied: "Copied",
      hint: "The address works only while this window is open. Closing it disconnects every device.",
      preview: "On this computer", offline: "Not live", live: "LIVE", connecting: "Connecting...",
      connected: "Connected", disconnected: "Disconnected: close and open Remote Message again.",
      yourName: "Your name", join: "Join", toRoom: "To this room", toLive: "To the live chat",
      message: "Write a message", send: "Send", keep: "Keep as a quick phrase",
      notLive: "The live chat is available while you are live.", people: "%1 connected"
    },
    ko: {
      title: "원격 메시지", intro: "같은 네트워크의 휴대폰이나 다른 컴퓨터에서 방송 채팅을 보고 쓸 수 있습니다.",
      step1: "다른 기기를 이 컴퓨터와 같은 네트워크에 연결하세요.",
      step2: "그 기기의 웹 브라우저에서 이 주소를 여세요:", copy: "복사", copied: "복사됨",
      hint: "이 창이 열려 있는 동안에만 주소가 동작합니다. 창을 닫으면 모든 기기의 연결이 끊깁니다.",
      preview: "이 컴퓨터에서", offline: "방송 전", live: "LIVE", connecting: "연결 중...",
      connected: "연결됨", disconnected: "연결이 끊겼습니다. 원격 메시지를 닫고 다시 여세요.",
      yourName: "이름", join: "참여", toRoom: "이 방에", toLive: "라이브 채팅에",
      message: "메시지를 입력하세요", send: "보내기", keep: "자주 쓰는 문구로 저장",
      notLive: "라이브 채팅은 방송 중에만 쓸 수 있습니다.", people: "%1명 연결됨"
    }
  };
  var query = new URLSearchParams(location.search);
  var lang = (query.get("lang") || navigator.language || "en").slice(0, 2).toLowerCase();
  if (!texts[lang]) lang = "en";

  function text(key) { return texts[lang][key] || texts.en[key] || key; }

  function translate(root) {
    document.documentElement.lang = lang;
    root.querySelectorAll("[data-text]").forEach(function (node) { node.textContent = text(node.dataset.text); });
    root.querySelectorAll("[data-placeholder]").forEach(function (node) { node.placeholder = text(node.dataset.placeholder); });
  }

  // The pages are served below /<token>/: the relay admits that token.
  function token() {
    var first = location.pathname.split("/").filter(Boolean)[0];
    return first || "";
  }

  function relayUrl() {
    var host = query.get("wsip") || location.hostname;
    var port = query.get("wsport");
    return "ws://" + host + ":" + port + "/?token=" + encodeURIComponent(token());
  }

  return { lang: lang, query: query, text: text, translate: translate, relayUrl: relayUrl };
})();
