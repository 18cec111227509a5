-- The rows a new school database ships with. Runs after the site code row is written, so that
-- keyed seed rows take the installation's own prefix (the key-fill triggers do the rest).

INSERT INTO [System Variables] ([Variable], [Value]) VALUES
    ('DB Version', '3.3.2'),
    ('Organisation', ''),
    ('Instructor', ''),
    ('Check for Updates', '0'),
    ('Photo Expires', '1095'),
    ('Auto Calls', '1'),
    ('Last Ratings', '0'),
    ('Last Sched Pay', '0'),
    ('Location', '');

-- The placeholder the first-run wizard turns into the first instructor.
INSERT INTO [Members] ([id], [k], [canlogin], [active], [Sex])
    VALUES (1, 'NEWINSTALL', 0, 1, 'M');

-- [last] is set to the creation moment by the program.
INSERT INTO [member generation]
    ([use], [pattern], [sequence next], [sequence format], [sequence cycle], [date format])
    VALUES (0, '%num', 1, '0000', 0, 'yyyy');

INSERT INTO [accounts] ([db], [name], [display], [acctype], [system])
SELECT (SELECT [Value] FROM [System Variables] WHERE [Variable] = 'Site Code'),
       [name], 1, [acctype], [system]
FROM (SELECT 0 AS [system], 'Cash Register' AS [name], 4 AS [acctype]
      UNION ALL SELECT 1, 'Accounts Receivable', 1
      UNION ALL SELECT 2, 'Inventory', 1
      UNION ALL SELECT 3, 'Sales', 5
      UNION ALL SELECT 4, 'Cost of Inventory Sold', 6
      UNION ALL SELECT 5, 'Accounts Payable', 2
      UNION ALL SELECT 6, 'Inventory Adjustment', 0
      UNION ALL SELECT 7, 'Stock on Order', 1
      UNION ALL SELECT 8, 'Stock Purchase Adjustment', 0
      UNION ALL SELECT 9, 'Member Credit', 2
      UNION ALL SELECT 10, 'Taxes Receivable', 7)
ORDER BY [system];

-- Stock adjustments are pseudo-orders from this supplier; every supplier list leaves it out.
INSERT INTO [External Suppliers] ([db], [k], [name], [active])
    VALUES ('', 'Adjustment', 'Stock Adjustment', 0);

INSERT INTO [stock locations] ([db], [name])
    VALUES ((SELECT [Value] FROM [System Variables] WHERE [Variable] = 'Site Code'), 'Main Store');

INSERT INTO [sizegroups] ([db], [Description])
SELECT (SELECT [Value] FROM [System Variables] WHERE [Variable] = 'Site Code'), [d]
FROM (SELECT 1 AS [n], 'Uniforms' AS [d]
      UNION ALL SELECT 2, 'Clothing'
      UNION ALL SELECT 3, 'Belts'
      UNION ALL SELECT 4, 'Sparring gear')
ORDER BY [n];

INSERT INTO [sizes] ([db], [sizegroup], [size], [listorder])
SELECT (SELECT [Value] FROM [System Variables] WHERE [Variable] = 'Site Code'),
       (SELECT [k] FROM [sizegroups] WHERE [Description] = s.[grp]), s.[size], s.[listorder]
FROM (SELECT 'Uniforms' AS [grp], '000' AS [size], 1 AS [listorder]
      UNION ALL SELECT 'Uniforms', '00', 2
      UNION ALL SELECT 'Uniforms', '0', 3
      UNION ALL SELECT 'Uniforms', '1', 4
      UNION ALL SELECT 'Uniforms', '2', 5
      UNION ALL SELECT 'Uniforms', '3', 6
      UNION ALL SELECT 'Uniforms', '4', 7
      UNION ALL SELECT 'Uniforms', '5', 8
      UNION ALL SELECT 'Uniforms', '6', 9
      UNION ALL SELECT 'Uniforms', '7', 10
      UNION ALL SELECT 'Clothing', 'XS', 1
      UNION ALL SELECT 'Clothing', 'S', 2
      UNION ALL SELECT 'Clothing', 'M', 3
      UNION ALL SELECT 'Clothing', 'L', 4
      UNION ALL SELECT 'Clothing', 'XL', 5
      UNION ALL SELECT 'Clothing', 'XXL', 6
      UNION ALL SELECT 'Belts', '0', 1
      UNION ALL SELECT 'Belts', '1', 2
      UNION ALL SELECT 'Belts', '2', 3
      UNION ALL SELECT 'Belts', '3', 4
      UNION ALL SELECT 'Belts', '4', 5
      UNION ALL SELECT 'Belts', '5', 6
      UNION ALL SELECT 'Belts', '6', 7
      UNION ALL SELECT 'Sparring gear', 'Child', 1
      UNION ALL SELECT 'Sparring gear', 'S', 2
      UNION ALL SELECT 'Sparring gear', 'M', 3
      UNION ALL SELECT 'Sparring gear', 'L', 4
      UNION ALL SELECT 'Sparring gear', 'XL', 5) AS s
ORDER BY s.[grp], s.[listorder];

INSERT INTO [marital status] ([marital status]) VALUES
    ('Single'), ('Married'), ('De facto'), ('Separated'), ('Divorced'), ('Widowed');

-- The fee editor needs a folder to put a fee in.
INSERT INTO [item categories] ([name]) VALUES ('General');

INSERT INTO [tagtypes] ([db], [name], [color])
    VALUES ((SELECT [Value] FROM [System Variables] WHERE [Variable] = 'Site Code'),
            'Public Holiday', 8421631);

-- Each text continues the heading "Did you know".
INSERT INTO [TOTD] ([k], [text]) VALUES
    (1, 'that dragging a member from a member list onto the transaction window makes that member the payer?'),
    (2, 'that the list windows remember their size and column widths for each user?'),
    (3, 'that "Exit and Save Window Layout" on the File menu reopens the same member lists and month windows at your next start?'),
    (4, 'that resting the mouse on a row of a list shows more about it?'),
    (5, 'that F9 opens the to-do list?'),
    (6, 'that "Check for Updates..." on the Help menu looks for a newer version of Talvora?'),
    (7, 'that the training locations, their rooms and their classes are kept under "Venues..." on the Settings menu?'),
    (8, 'that you can switch these tips off with "Show Tips at Startup"?');

INSERT INTO [daynames] ([id], [dayname]) VALUES
    (0, 'Sunday'), (1, 'Monday'), (2, 'Tuesday'), (3, 'Wednesday'), (4, 'Thursday'),
    (5, 'Friday'), (6, 'Saturday');

INSERT INTO [meta-types] ([id], [description]) VALUES
    (1, 'Text'), (2, 'Date'), (3, 'Yes/No'), (4, 'Number'), (5, 'Learning List');
