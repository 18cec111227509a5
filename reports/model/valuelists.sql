-- The value lists of the delivered model: each list opens with a line "-- list: <name>" and
-- its lines are written to the model as they stand.
-- list: salutation
SELECT members.Salutation, members.Salutation FROM members GROUP BY members.Salutation, members.Salutation HAVING (((members.Salutation) Is Not Null));
-- list: member_suburb
select suburb, suburb from members group by suburb;
-- list: member_state
select state,state from members group by state;
-- list: member_postcode
select postcode, postcode from members group by postcode;
-- list: member_country
select country, country from members group by country;
-- list: marital_status
SELECT [Marital Status].Id, [Marital Status].[Marital Status] FROM [Marital Status];
-- list: occupation
SELECT occupation , occupation FROM members GROUP BY occupation HAVING occupation Is Not Null;
-- list: nationality
SELECT nationality , nationality FROM members GROUP BY nationality HAVING nationality Is Not Null;
-- list: venue_suburb
select suburb, suburb from dojangs group by suburb;
-- list: venue_state
select state, state from dojangs group by state;
-- list: venue_country
select country, country from dojangs group by country;
-- list: day
select id, dayname from daynames order by id;
-- list: supplier_suburb
select suburb, suburb from [External Suppliers] group by suburb;
-- list: supplier_state
select state, state from [External Suppliers] group by State;
-- list: supplier_postcode
select postcode, postcode from [External Suppliers] group by postcode;
-- list: supplier_country
select country, country from [External Suppliers] group by country;
-- list: supplier
SELECT [External Suppliers].k, [External Suppliers].Name FROM [External Suppliers] ORDER BY [External Suppliers].Name;
-- list: venue
SELECT Dojangs.k, [dojang] & ", " & [State] AS name
FROM Dojangs ORDER BY [dojang] & [State];
-- list: family
SELECT Family.k, First([fName]) & " (" & First(IIf(IsNull([given names]),"",[given names])) & ") : " & Count([Surname]) & " in family" AS name
FROM Family LEFT JOIN Members ON Family.k = Members.Family
GROUP BY Family.fName, Family.k ORDER BY Family.fName;
-- list: event
SELECT [Grading Calendar].k, Format([Date and Time],"Short Date") & " - " & [Description] AS name
FROM [Grading Calendar] ORDER BY [Date and Time] DESC;
-- list: custom_field
SELECT [META-field].metak, [META-field].name FROM [META-field] WHERE ((([META-field].deleted) Is Null))
-- list: size_group
SELECT SizeGroups.k, SizeGroups.Description FROM SizeGroups ORDER BY SizeGroups.Description
-- list: size
SELECT Sizes.k, [description] & " : " & [Size] AS SizeName
FROM Sizes INNER JOIN SizeGroups ON Sizes.sizegroup = SizeGroups.k
WHERE (((Sizes.deleted) Is Null)) ORDER BY SizeGroups.Description, Sizes.listorder
-- list: rating
Select k, name from ratings order by points
-- list: account
select k, name from accounts order by name
-- list: competition
select competition,competition from compresults where deleted is null group by competition
-- list: division
select division,division from compresults where deleted is null group by division
-- list: comp_result
select result, result from compresults where deleted is null group by result
-- list: style
select k, name from art where deleted is null order by name
-- list: class
SELECT Classes.k, [Description] & " " & [name] & " at " & [Dojangs].[Dojang] AS [desc]
FROM (Classes INNER JOIN Art ON Classes.art = Art.k) INNER JOIN Dojangs ON Classes.Dojang = Dojangs.k order by desc;
-- list: tax_group
SELECT TaxGroup.k, TaxGroup.name FROM TaxGroup WHERE (((TaxGroup.deleted) Is Null)) ORDER BY TaxGroup.name;
-- list: class_venue_state
select [state],[state] from dojangs group by [state];
-- list: class_venue_country
select [country],[country] from dojangs group by [country];
-- list: contract_config
SELECT [Contract Config].contractconfigk, [Contract Config].Description FROM [Contract Config] ORDER BY [Contract Config].Description;
-- list: contract_type
SELECT [Contract Type].contracttypek, [Contract Type].Description FROM [Contract Type] ORDER BY [Contract Type].Description;
-- list: grade_style
select k, name from art where deleted is null order by name;
-- list: meta_type
select id, description from [meta-types] order by description;
-- list: tax_location
SELECT TaxLocation.k, TaxLocation.name, TaxLocation.deleted FROM TaxLocation WHERE (((TaxLocation.deleted) Is Null)) ORDER BY TaxLocation.name;
-- list: room
SELECT Rooms.k, [room] & " : " & [dojangs].[Dojang] AS Expr1 FROM Dojangs INNER JOIN Rooms ON Dojangs.k = Rooms.dojang ORDER BY [room] & " : " & [dojangs].[Dojang]
