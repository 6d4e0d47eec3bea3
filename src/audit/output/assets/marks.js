(function () {
  // A pair's page of the similar report: pointing at, or focusing, a
  // shared line lights every line of its fragment on both sides, and its
  // entry in the list of fragments (all that carry its data-f).
  function light(event, on) {
    var mark = event.target.closest && event.target.closest('[data-f]');
    if (!mark) return;
    var all = document.querySelectorAll('[data-f="' + mark.getAttribute('data-f') + '"]');
    for (var i = 0; i < all.length; i++) all[i].classList.toggle('lit', on);
  }
  document.addEventListener('mouseover', function (event) { light(event, true); });
  document.addEventListener('mouseout', function (event) { light(event, false); });
  document.addEventListener('focusin', function (event) { light(event, true); });
  document.addEventListener('focusout', function (event) { light(event, false); });
})();
