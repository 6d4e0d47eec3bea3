// The filters an index keeps in its address (#status=look&flag=nul): each
// name and its value, decoded; a part that does not decode is left out.
function filtersInAddress() {
  var values = {};
  location.hash.replace(/^#/, '').split('&').forEach(function (pair) {
    var at = pair.indexOf('=');
    if (at > 0) {
      try { values[pair.substring(0, at)] = decodeURIComponent(pair.substring(at + 1)); } catch (ignored) {}
    }
  });
  return values;
}
