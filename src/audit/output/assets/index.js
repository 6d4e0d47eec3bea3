(function () {
  var form = document.getElementById('filters');
  var table = document.getElementById('submissions');
  var body = table.tBodies[0];
  var all = Array.prototype.slice.call(body.rows);
  var status = document.getElementById('status-filter');
  var flag = document.getElementById('flag-filter');
  var path = document.getElementById('path-filter');
  var blank = document.getElementById('blank-filter');
  var shown = document.getElementById('shown');
  var blankColumn = 4, flagColumn = 5, pathColumn = 6;
  form.hidden = false;
  // A row's class: "status-NAME", and " flagged" where it has flags.
  function keeps(row, wanted, flagWanted, blankWanted, part) {
    var name = row.className, flagged = name.indexOf(' flagged') > 0;
    var state = name.substring(7, flagged ? name.length - 8 : name.length);
    if (wanted === 'look') { if (state === 'clean' && !flagged) return false; }
    else if (wanted && state !== wanted) return false;
    if (flagWanted === 'any') { if (!flagged) return false; }
    else if (flagWanted === 'none') { if (flagged) return false; }
    else if (flagWanted &&
             (',' + row.cells[flagColumn].textContent).indexOf(',' + flagWanted + ':') < 0) return false;
    if (blankWanted && (row.cells[blankColumn].textContent !== '0') !== (blankWanted === 'any')) return false;
    return !part || row.cells[pathColumn].textContent.toLowerCase().indexOf(part) >= 0;
  }
  function apply() {
    var wanted = status.value, flagWanted = flag.value, blankWanted = blank.value;
    var part = path.value.toLowerCase();
    var fresh = body.cloneNode(false), count = 0;
    for (var i = 0; i < all.length; i++) {
      if (keeps(all[i], wanted, flagWanted, blankWanted, part)) {
        fresh.appendChild(all[i]);
        count++;
      }
    }
    table.replaceChild(fresh, body);
    body = fresh;
    shown.textContent = count + ' of ' + all.length + ' shown';
  }
  function choose(select, value) {
    for (var i = 0; i < select.options.length; i++)
      if (select.options[i].value === value) { select.value = value; return; }
    select.value = '';
  }
  function fromAddress() {
    var values = filtersInAddress();
    choose(status, values.status || '');
    choose(flag, values.flag || '');
    choose(blank, values.blank || '');
    path.value = values.path || '';
    apply();
  }
  function toAddress() {
    var parts = [];
    if (status.value) parts.push('status=' + encodeURIComponent(status.value));
    if (flag.value) parts.push('flag=' + encodeURIComponent(flag.value));
    if (blank.value) parts.push('blank=' + encodeURIComponent(blank.value));
    if (path.value) parts.push('path=' + encodeURIComponent(path.value));
    try {
      history.replaceState(null, '', parts.length ? '#' + parts.join('&') : location.pathname);
    } catch (ignored) {}
    apply();
  }
  status.addEventListener('change', toAddress);
  flag.addEventListener('change', toAddress);
  blank.addEventListener('change', toAddress);
  path.addEventListener('input', toAddress);
  window.addEventListener('hashchange', fromAddress);
  if (location.hash.length > 1) fromAddress();
  var heads = table.tHead.rows[0].cells, order = {}, numbered = false;
  for (var h = 0; h < heads.length; h++) {
    heads[h].addEventListener('click', function (event) {
      var cell = event.currentTarget, numeric = cell.getAttribute('data-sort') === 'number';
      var column = cell.cellIndex;
      if (!numbered) {
        for (var n = 0; n < all.length; n++) all[n].order = n;
        numbered = true;
      }
      order[column] = !order[column];
      all.sort(function (a, b) {
        var x = a.cells[column].textContent, y = b.cells[column].textContent;
        var c = numeric ? x - y : (x < y ? -1 : x > y ? 1 : 0);
        if (c === 0) c = a.order - b.order;
        return order[column] ? c : -c;
      });
      apply();
    });
  }
})();
