// The class report's one script: a click on a sortable heading sorts the table's rows by that column.
(function () {
  'use strict';
  // Sorts a table's body rows by the clicked heading's column: numbers by the figure the cell begins with
  // (one without, such as "-", last), texts alphabetically; a second click turns the order round.
  function sortBy(table, headings, column) {
    var heading = headings[column];
    var ascending = heading.getAttribute('aria-sort') !== 'ascending';
    for (var index = 0; index < headings.length; ++index) headings[index].removeAttribute('aria-sort');
    heading.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
    var numeric = heading.getAttribute('data-sort') === 'number';
    var body = table.tBodies[0];
    var rows = Array.prototype.slice.call(body.rows);
    function key(row) {
      var value = row.cells[column].textContent;
      if (!numeric) return value;
      var figure = parseFloat(value);
      return isNaN(figure) ? null : figure;
    }
    rows.sort(function (a, b) {
      var x = key(a), y = key(b);
      if (numeric) {
        if (x === null || y === null) return (x === null) - (y === null);
        return ascending ? x - y : y - x;
      }
      var order = x.localeCompare(y);
      return ascending ? order : -order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
  }
  var tables = document.querySelectorAll('table.sortable');
  Array.prototype.forEach.call(tables, function (table) {
    var headings = table.tHead.rows[0].cells;
    Array.prototype.forEach.call(headings, function (heading, column) {
      if (!heading.hasAttribute('data-sort')) return;
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = heading.textContent;
      button.title = 'Sort by this column';
      heading.textContent = '';
      heading.appendChild(button);
      button.addEventListener('click', function () { sortBy(table, headings, column); });
    });
  });
})();
